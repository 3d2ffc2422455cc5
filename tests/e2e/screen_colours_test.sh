#!/usr/bin/env bash
# The screen with its attributes, read with capture-pane -e: the map, the positions page with its
# cursor line in reverse video and a boxed question are compared with golden screens kept beside
# this test (row 1 is left out: it holds the clock and passing notices). With colour switched off
# (the ColourOn setting, and NO_COLOR) the same screens carry no colour at all, only the cursor
# line's reverse video, and their text is the text of the coloured ones.
# Run with KELM_E2E_REGOLD=1 to write the golden screens anew.
source "$(dirname "$0")/lib.sh"

golden="$E2E_SOURCE/tests/e2e/golden"

# The screen with attributes, rows 2 to 25, once it has stopped changing (two captures alike).
attr_screen() {
  local a b i
  a=$(e2e_tmux capture-pane -e -p -t e2e | sed -n '2,25p')
  for i in $(seq 100); do
    sleep 0.2
    b=$(e2e_tmux capture-pane -e -p -t e2e | sed -n '2,25p')
    [ "$a" = "$b" ] && break
    a=$b
  done
  printf '%s\n' "$b"
}
plain_screen() { e2e_screen | sed -n '2,25p'; }
# The SGR numbers used in a capture, one per line, sorted and unique.
sgr_numbers() { grep -o $'\e\\[[0-9;]*m' | tr -d $'\e[m' | tr ';' '\n' | sed 's/^$/0/' | sort -un; }

check_golden() {
  local name=$1 got=$2
  if [ -n "${KELM_E2E_REGOLD:-}" ]; then
    printf '%s\n' "$got" >"$golden/$name"
    return
  fi
  [ -f "$golden/$name" ] || e2e_fail "no golden screen $name"
  if [ "$got" != "$(cat "$golden/$name")" ]; then
    diff <(printf '%s\n' "$got" | cat -v) <(cat -v "$golden/$name") >&2 || true
    e2e_fail "the screen differs from $name"
  fi
}

# Takes the three screens of one run: NAME-map, NAME-list, NAME-question, in attribute form and
# plain, into $E2E_TMP.
take_screens() {
  local run=$1
  e2e_wait_for "DISPLAYS:" 10
  e2e_wait_for "Santo Doming" 10  # the map is drawn
  attr_screen >"$E2E_TMP/$run-map.attr"
  plain_screen >"$E2E_TMP/$run-map.plain"
  e2e_keys p
  e2e_wait_for " POSITIONS " 5
  e2e_wait_for "Track Mem" 5
  attr_screen >"$E2E_TMP/$run-list.attr"
  plain_screen >"$E2E_TMP/$run-list.plain"
  e2e_keys Space
  e2e_wait_for "Santo Doming" 10
  e2e_keys q
  e2e_wait_for "Quit with changes" 5
  attr_screen >"$E2E_TMP/$run-question.attr"
  plain_screen >"$E2E_TMP/$run-question.plain"
  e2e_keys Escape
  e2e_wait_exit 10
}

st="$E2E_TMP/station"
e2e_station "$st"
e2e_start "'$E2E_BUILD/kelm' --dir '$st'"
take_screens colour
e2e_start "'$E2E_BUILD/kelm' --dir '$st' --set ColourOn=0"
take_screens setting
e2e_start "NO_COLOR=1 '$E2E_BUILD/kelm' --dir '$st'"
take_screens nocolor

for screen in map list question; do
  # The station's own time stamps on the positions page are masked.
  mask() { sed -E -e 's/@[0-9]{6}z/@DDHHMMz/g' -e 's/@[0-9]{2}:[0-9]{2}:[0-9]{2}/@HH:MM:SS/g' "$1"; }
  check_golden "$screen.attr" "$(mask "$E2E_TMP/colour-$screen.attr")"
  for off in setting nocolor; do
    [ "$(mask "$E2E_TMP/$off-$screen.plain")" = "$(mask "$E2E_TMP/colour-$screen.plain")" ] ||
      { diff "$E2E_TMP/$off-$screen.plain" "$E2E_TMP/colour-$screen.plain" >&2; e2e_fail "the $screen screen's text differs with colour off ($off)"; }
    # Without colour the only attributes are the reverse video of the list's cursor line and of
    # the map cursor's cell, and the terminal's own colours (0 reset, 39 and 49 the default
    # foreground and background).
    numbers=$(sgr_numbers <"$E2E_TMP/$off-$screen.attr" | grep -vxE '0|39|49' | tr '\n' ' ')
    case "$screen:$numbers" in
      list:"7 " | list:"7 27 " | map:"7 " | map:"7 27 " | question:"7 " | question:"7 27 ") ;;
      *) e2e_fail "the $screen screen with colour off ($off) has attributes: $numbers" ;;
    esac
  done
done
# The coloured screens do have colour where it belongs.
grep -q $'\e\\[7m' "$E2E_TMP/colour-list.attr" || e2e_fail "no reverse cursor line on the positions page"
grep -q $'\e\\[36m' "$E2E_TMP/colour-map.attr" || e2e_fail "the status lines are not cyan"
grep -q $'\e\\[30m\e\\[43m\|\e\\[30;43m' "$E2E_TMP/colour-question.attr" || e2e_fail "the question is not black on yellow"

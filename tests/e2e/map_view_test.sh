#!/usr/bin/env bash
# The map page in a real terminal: the default view shows its map with place names and its lines
# as braille dots; PgDn and PgUp zoom and the place names change with the range; the arrow keys
# move the map cursor and its position text; Home re-centres the map on the cursor; Y tilts the
# view and Y again puts it back.
source "$(dirname "$0")/lib.sh"

st="$E2E_TMP/station"
mkdir -p "$st"
cp "$E2E_SOURCE/tests/data/CFIG821.KEL" "$st/"  # a configured station: no new-user questions

has_braille() { e2e_screen | LC_ALL=C grep -q $'\xe2[\xa0-\xa3]'; }
# Characters of a row (bash counts characters in the UTF-8 locale lib.sh sets).
cells() {
  local line
  line=$(e2e_row "$1")
  echo "${line:$(($2 - 1)):$3}"
}
cursor_text() { echo "$(cells 2 3 8) $(cells 3 2 9)"; }

e2e_start "'$E2E_BUILD/kelm' --dir '$st'"
e2e_wait_for "DISPLAYS:" 10
e2e_wait_for "Nmile2048" 5
# The status field shows the map's file name after a redraw, until the next housekeeping tick
# puts the transmit countdown there again.
e2e_keys Space
e2e_wait_for "NAMERICA.MAP" 5
e2e_wait_for "CANADA" 5
e2e_wait_for "4500.00N" 5
e2e_wait_for "10000.00W" 5
has_braille || e2e_fail "no map lines on a Unicode terminal"
[ "$(cells 12 40 1)" = "*" ] || e2e_fail "the cursor is not on the centre"

# Zoom in three times: a regional map with names a continent does not show.
e2e_keys NPage
e2e_wait_for "Nmile1024" 5
e2e_keys NPage
e2e_wait_for "Nmile 512" 5
e2e_keys NPage
e2e_wait_for "Nmile 256" 5
e2e_wait_for "NORTH DAKOTA" 5
e2e_wait_for "<--- 256 Statute Mi" 5
e2e_wait_gone "CANADA" 5
e2e_keys PPage
e2e_wait_for "Nmile 512" 5

# The arrow keys move the cursor; its position text follows.
before=$(cursor_text)
e2e_keys Up Up Left
e2e_wait_gone "4500.00N" 5
after=$(cursor_text)
[ "$before" != "$after" ] || e2e_fail "the position text did not change"
case "$after" in *W*) ;; *) e2e_fail "no longitude in the position text: $after" ;; esac
[ "$(cells 12 40 1)" != "*" ] || e2e_fail "the cursor did not leave the centre"

# Home re-centres on the cursor: the cursor is back in the middle at the same position.
e2e_keys Home
sleep 0.5
e2e_wait_for "Nmile 512" 5
[ "$(cells 12 40 1)" = "*" ] || e2e_fail "Home did not re-centre on the cursor"
[ "$(cursor_text)" = "$after" ] || e2e_fail "the centre is not where the cursor was: $(cursor_text) vs $after"

# Y tilts the view (altitude scale, no menu line) and Y again puts it back.
e2e_keys y
e2e_wait_for "ALT(ft)" 5
e2e_wait_gone "DISPLAYS:" 5
e2e_keys y
e2e_wait_gone "ALT(ft)" 5
e2e_wait_for "DISPLAYS:" 5

e2e_quit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
echo "1 passed, 0 failed"

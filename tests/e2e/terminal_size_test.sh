#!/usr/bin/env bash
# The terminal's size changing under a waiting menu: 80 x 25 with the OPERATIONS menu open, then
# 60 x 20 (too small: a notice with the size needed, no crash), 120 x 40 (the screen and the menu
# again) and back to 80 x 25, where the menu still answers. Then a 50-row terminal, used whole:
# F7 gives the 50-row layout's scale with no setting, and F7 again the 25-row scale.
source "$(dirname "$0")/lib.sh"

# Resizes the window and waits until the pane has the new size.
resize() {
  e2e_tmux resize-window -t e2e -x "$1" -y "$2"
  for _ in $(seq 100); do
    [ "$(e2e_tmux display -p -t e2e '#{pane_width}x#{pane_height}')" = "$1x$2" ] && return 0
    sleep 0.1
  done
  e2e_fail "the pane did not become $1 x $2"
}

st="$E2E_TMP/station"
e2e_station "$st"
e2e_start "'$E2E_BUILD/kelm' --dir '$st'"
e2e_wait_for "DISPLAYS:" 10
e2e_keys o
e2e_wait_for "OPERATIONS:" 5

resize 60 20
e2e_wait_for "KELM needs a terminal of at least 80 x 25" 10
e2e_wait_for "(this one is 60 x 20)" 5
resize 120 40
e2e_wait_gone "KELM needs a terminal" 10
e2e_wait_for "OPERATIONS:" 5
e2e_wait_for "Santo Doming" 5  # the map under it
resize 80 25
e2e_wait_for "OPERATIONS:" 5
[ "$(e2e_row 25 | cut -c1-12)" = " OPERATIONS:" ] || e2e_fail "the menu is not on the prompt line: $(e2e_row 25)"
e2e_keys Escape
e2e_wait_gone "OPERATIONS:" 5

# A tall terminal is used whole at once (the prompt line on its bottom row, the map taller); F7
# offers the 50-row layout with no setting: the map then shows the area of 25 rows in finer rows,
# and F7 again the 25-row scale. (Through a size too small, so the station is seen to have taken
# the new size in before F7.)
resize 80 24
e2e_wait_for "KELM needs a terminal of at least 80 x 25" 10
resize 80 50
e2e_wait_gone "KELM needs a terminal" 10
for _ in $(seq 100); do case "$(e2e_row 50)" in " DISPLAYS:"*) break ;; esac; sleep 0.1; done
case "$(e2e_row 50)" in " DISPLAYS:"*) ;; *) e2e_fail "the prompt line is not on row 50: $(e2e_row 50)" ;; esac
# The row of a place name south of the centre: at the 50-row scale it stands twice as far down.
place_row() { e2e_screen | grep -n "Los Angeles" | cut -d: -f1; }
e2e_wait_for "Los Angeles" 10
wide=$(place_row)
e2e_keys F7
for _ in $(seq 100); do [ "$(place_row)" != "$wide" ] && break; sleep 0.1; done
fine=$(place_row)
[ -n "$fine" ] && [ "$fine" != "$wide" ] || e2e_fail "F7 did not change the map's scale (Los Angeles on row $wide, then $fine)"
case "$(e2e_row 50)" in " DISPLAYS:"*) ;; *) e2e_fail "the prompt line left row 50: $(e2e_row 50)" ;; esac
e2e_keys F7
for _ in $(seq 100); do [ "$(place_row)" = "$wide" ] && break; sleep 0.1; done
[ "$(place_row)" = "$wide" ] || e2e_fail "F7 again did not give the 25-row scale back"

e2e_quit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"

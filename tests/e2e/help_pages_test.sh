#!/usr/bin/env bash
# The help pages in a real terminal: ? opens the help menu, NEWuser shows the key summary a page at
# a time (PgDn the next page, Q back), F1 and Help show the help text, the symbol chart stays until
# a key and its Q never reaches the quit question, U shows the path help before the path
# question, and Q from a help text, the key summary or the title screen gives back the page each
# was opened from (the map, the positions list, the status list).
source "$(dirname "$0")/lib.sh"

st="$E2E_TMP/station"
e2e_station "$st"
e2e_start "'$E2E_BUILD/kelm' --dir '$st'"
e2e_wait_for "DISPLAYS:" 10

e2e_keys '?'
e2e_wait_for "HELPs:  About, Digi, Files, Help, Maps, NEWuser, Symbols" 5
e2e_keys n
e2e_wait_for "KELM KEY SUMMARY" 5
e2e_wait_for "Use Down arrow key and PgDN to scroll.  Q to QUIT." 5
e2e_screen | grep -q "Ctrl-PgUp" && e2e_fail "the second page showed before PgDn"
e2e_keys NPage
e2e_wait_for "Ctrl-PgUp" 5
e2e_keys q
e2e_wait_gone "Q to QUIT." 5

e2e_keys F1
e2e_wait_for "HELPs:" 5
e2e_keys h
e2e_wait_for "KELM HELP" 5
e2e_keys q
e2e_wait_gone "Q to QUIT." 5

# The symbol chart, left with Q and then Esc: the map comes back, no quit question, the station runs.
e2e_keys '?'
e2e_wait_for "HELPs:" 5
e2e_keys s
e2e_wait_for "Table [/] for left one" 5
e2e_keys q
e2e_wait_gone "Table [/] for left one" 5
e2e_wait_for "DISPLAYS:" 5
e2e_screen | grep -qF "Quit with changes" && e2e_fail "the Q that left the chart opened the quit question"
# Esc is then the station's own key: it puts the moved map cursor back on the map centre.
centre=$(e2e_cells 3 2 9)
e2e_keys 6
for _ in $(seq 50); do [ "$(e2e_cells 3 2 9)" != "$centre" ] && break; sleep 0.1; done
[ "$(e2e_cells 3 2 9)" != "$centre" ] || e2e_fail "the cursor did not move"
e2e_keys Escape
for _ in $(seq 50); do [ "$(e2e_cells 3 2 9)" = "$centre" ] && break; sleep 0.1; done
[ "$(e2e_cells 3 2 9)" = "$centre" ] || e2e_fail "Esc did not reach the station's keys"
[ -s "$E2E_TMP/status" ] && e2e_fail "the station ended"

e2e_keys u
e2e_wait_for "DIGIPEATER PATHS" 5
e2e_keys q
e2e_wait_for "Enter a new path, or NONE" 5
e2e_keys Enter
e2e_wait_gone "Enter a new path, or NONE" 5

# The help's Q from three places gives back each.
e2e_keys Space
e2e_wait_for "Statute Mi" 10
e2e_keys '?'
e2e_wait_for "HELPs:" 5
e2e_keys h
e2e_wait_for " KELM HELP " 5
e2e_keys q
e2e_wait_gone " KELM HELP " 5
e2e_wait_for "Statute Mi" 10

e2e_keys p
e2e_wait_for " POSITIONS " 5
e2e_keys '?'
e2e_wait_for "HELPs:" 5
e2e_keys n
e2e_wait_for "KELM KEY SUMMARY" 5
e2e_keys q
e2e_wait_for " POSITIONS " 5
e2e_wait_gone "KELM KEY SUMMARY" 5

e2e_keys l
e2e_wait_for "LATEST STATUS PACKET" 5
e2e_keys '?'
e2e_wait_for "HELPs:" 5
e2e_keys a
e2e_wait_for "K E L M" 5
e2e_keys q
e2e_wait_for "LATEST STATUS PACKET" 5
e2e_wait_gone "K E L M" 5

e2e_quit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
echo "1 passed, 0 failed"

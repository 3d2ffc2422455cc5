#!/usr/bin/env bash
# The list pages against a simulated TNC that plays 40 invented stations, each with a position
# and a status text: P lists the positions with the page indicator and PgDn/PgUp page it; H shows
# the packets per hour, L the latest status texts, A the chronological page, V the last raw
# lines; Find with two letters hooks the last station whose call starts with them; F10 dozes and
# the space bar brings the map back; Enter on a positions line opens the station commands, where
# T marks the station for tracking and T again clears the mark. Every key is typed in lower case.
source "$(dirname "$0")/lib.sh"

st="$E2E_TMP/station"
e2e_stations "$E2E_TMP/traffic.txt" 40
# The playing starts once the station has surely opened the port and initialised the TNC.
e2e_tncsim --link "$E2E_TMP/tnc" --play "$E2E_TMP/traffic.txt" --rate 50 --start-delay 8 --quiet
for _ in $(seq 50); do [ -e "$E2E_TMP/tnc" ] && break; sleep 0.1; done
e2e_station "$st" "$E2E_TMP/tnc"
e2e_start "'$E2E_BUILD/kelm' --dir '$st'"
e2e_wait_for "DISPLAYS:" 10
e2e_wait_for "Status text of station 40" 20  # the last line played, echoed on the prompt line

# P: stations 0 to 40 make three pages of 16; the own station and then the stations in the order heard.
e2e_keys p
e2e_wait_for " POSITIONS " 5
e2e_wait_for "Pg 1 of 3" 5
[ "$(e2e_cells 6 1 6)" = "NOCALL" ] || e2e_fail "the own station is not the first line"
[ "$(e2e_cells 7 1 6)" = "KA0S01" ] || e2e_fail "the first station heard is not on the second line"
[ "$(e2e_cells 22 1 6)" = "WB0S16" ] || e2e_fail "the page does not end with station 16"
e2e_keys NPage
e2e_wait_for "Pg 2 of 3" 5
[ "$(e2e_cells 6 1 6)" = "WB0S16" ] || e2e_fail "page 2 does not start at station 16"
e2e_keys NPage
e2e_wait_for "Pg 3 of 3" 5
e2e_wait_for "WB0S40" 5
e2e_keys PPage
e2e_wait_for "Pg 2 of 3" 5
e2e_keys PPage
e2e_wait_for "Pg 1 of 3" 5
e2e_keys PPage  # back from the first page: the last one
e2e_wait_for "Pg 3 of 3" 5

# H, L, A, V.
e2e_keys h
e2e_wait_for " HEARD @" 5
e2e_wait_for "QUERIES" 5
case "$(e2e_row 7)" in "KA0S01     2  . "*) ;; *) e2e_fail "no hour count for station 1: $(e2e_row 7)" ;; esac
e2e_keys l
e2e_wait_for "LATEST STATUS PACKET from each station" 5
[ "$(e2e_row 7)" = "KA0S01    $(e2e_cells 7 11 6) >Status text of station 1" ] || e2e_fail "no status line of station 1"
e2e_keys a
e2e_wait_for "ALL NEW STATUS, MSGS and BLTNS Chronologically" 5
e2e_wait_for ">Status text of station 16" 5
e2e_keys v
e2e_wait_for "View PATHS, DATA or STREETS" 5
e2e_keys p
e2e_wait_for "LAST 12 packets in VIEW BUFFER:" 5
e2e_wait_for " WB0S40>KELMT3,WIDE2-1:>Status text of station 40" 5
[ "$(e2e_row 24)" = " WB0S40>KELMT3,WIDE2-1:>Status text of station 40" ] || e2e_fail "the newest line is not last"

# Find "ka" on the map: the last station whose call starts with KA is hooked.
e2e_keys Space
e2e_wait_for "DISPLAYS:" 5
e2e_keys o
e2e_wait_for "OPERATIONS:" 5
e2e_keys f
e2e_wait_for "Enter CALLSIGN" 5
e2e_keys k a Enter
e2e_wait_for " Hooked KA0S39" 5

# F10 dozes; the space bar brings the map back.
e2e_keys F10
e2e_wait_for "SCREEN is DOZing" 5
e2e_keys Space
e2e_wait_gone "SCREEN is DOZing" 5
e2e_wait_for "Nmile" 5
e2e_wait_for "DISPLAYS:" 5

# Enter on the second positions line: the station commands of KA0S01; T marks it, T clears it.
e2e_keys p
e2e_wait_for "Pg 3 of 3" 5  # P shows the page the list was left on; PgDn past the last wraps to the first
e2e_keys NPage
e2e_wait_for "Pg 1 of 3" 5
e2e_keys Down Enter
e2e_wait_for "CMDS:  Alarm, Delete" 5
e2e_wait_for " Cursr@ KA0S01" 5
e2e_keys t
e2e_wait_gone "CMDS:" 5
[ "$(e2e_cells 7 1 10)" = "KA0S01   T" ] || e2e_fail "T did not mark the station: $(e2e_row 7)"
e2e_keys Enter
e2e_wait_for "CMDS:  Alarm, Delete" 5
e2e_keys t
e2e_wait_gone "CMDS:" 5
[ "$(e2e_cells 7 1 10)" = "KA0S01    " ] || e2e_fail "T again did not clear the mark: $(e2e_row 7)"

e2e_quit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
echo "1 passed, 0 failed"

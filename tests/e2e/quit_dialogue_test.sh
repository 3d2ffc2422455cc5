#!/usr/bin/env bash
# The quit dialogue in a real terminal: a station hears 20 invented stations from a simulated TNC;
# Q then X saves the backup and ends; the next start reloads it and lists the same stations; Q
# then Esc ends at once and leaves the backup as it was; Q then any other key resumes.
source "$(dirname "$0")/lib.sh"

st="$E2E_TMP/station"
e2e_stations "$E2E_TMP/traffic.txt" 20
e2e_tncsim --link "$E2E_TMP/tnc" --play "$E2E_TMP/traffic.txt" --rate 50 --start-delay 8 --quiet
for _ in $(seq 50); do [ -e "$E2E_TMP/tnc" ] && break; sleep 0.1; done
e2e_station "$st" "$E2E_TMP/tnc"
e2e_start "'$E2E_BUILD/kelm' --dir '$st'"
e2e_wait_for "DISPLAYS:" 10
e2e_wait_for "Status text of station 20" 20

# Any other key resumes.
e2e_keys q
e2e_wait_for "Quit with changes, eXit and save, ESC with no saves, any key to resume" 5
e2e_keys z
e2e_wait_gone "Quit with changes" 5

# Q then X: saved, and the program ends.
e2e_keys q
e2e_wait_for "Quit with changes" 5
e2e_keys x
e2e_wait_exit 20
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
backup="$st/BAKS/BACKUP.BK"
[ -s "$backup" ] || e2e_fail "no backup was written"
[ "$(grep -c '^p,' "$backup")" = 20 ] || e2e_fail "the backup does not hold the 20 stations"
grep -q '^p,WB0S20 ' "$backup" || e2e_fail "the last station heard is not in the backup"

# The next start shows the stations again.
e2e_start "'$E2E_BUILD/kelm' --dir '$st'"
e2e_wait_for "DISPLAYS:" 10
e2e_keys p
e2e_wait_for " POSITIONS " 5
e2e_wait_for "Pg 1 of 2" 5
[ "$(e2e_cells 7 1 6)" = "KA0S01" ] || e2e_fail "the first station heard is not back on the positions page"
e2e_keys NPage
e2e_wait_for "WB0S20" 5

# Q then Esc: ends at once, nothing saved.
before=$(md5sum <"$backup")
e2e_keys q
e2e_wait_for "Quit with changes" 5
e2e_keys Escape
e2e_wait_exit 10
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
[ "$(md5sum <"$backup")" = "$before" ] || e2e_fail "Esc changed the backup"
echo "1 passed, 0 failed"

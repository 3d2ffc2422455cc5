#!/usr/bin/env bash
# Single-port switching: the simulated TNC has the simulated GPS behind its built-in switch (ESP),
# both on one pseudo-terminal. Every refresh period (here 4 s) the station sends one Ctrl-E, the
# GPS answers with a fix, and the station takes it and goes back to the TNC at once: the switch
# log shows the switches a period apart, the own row and beacons carry the GPS position, and the
# monitor keeps working in between.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/gps_lib.sh"

st="$E2E_TMP/station"
e2e_stations "$E2E_TMP/traffic" 3
E2E_TNCSIM_ARGS="--esp-gps --switch-log $E2E_TMP/switches --play $E2E_TMP/traffic --rate 1 --start-delay 3"
e2e_gps_station "$st"
e2e_start "'$E2E_BUILD/kelm' --dir '$st' --set GpsPortMode=-1 --set HspMode=-2 --set AuxRefreshSecs=4 \
  --set AuxTransmitSecs=6 --set StreetOutputOn=0"

e2e_wait_for "NOCALL" 30
# Four switches to the GPS.
for _ in $(seq 300); do [ "$(wc -l < "$E2E_TMP/switches" 2>/dev/null || echo 0)" -ge 4 ] && break; sleep 0.1; done
[ "$(wc -l < "$E2E_TMP/switches")" -ge 4 ] || e2e_fail "fewer than 4 switches: $(cat "$E2E_TMP/switches" 2>/dev/null)"
# A refresh period (4 s) plus at most a second between them: the GPS side ends with the fix.
awk 'NR > 1 { d = $1 - prev; if (d < 3.9 || d > 5.5) { print "switch interval " d; bad = 1 } } { prev = $1 }
     END { exit bad }' "$E2E_TMP/switches" || e2e_fail "switch timing: $(cat "$E2E_TMP/switches")"
echo "switch intervals:" $(awk 'NR > 1 { printf "%.2f ", $1 - prev } { prev = $1 }' "$E2E_TMP/switches")

# The GPS position reached the own row and the beacons.
e2e_wait_for "NOCALL    @" 5
e2e_screen | grep -qE 'NOCALL +@[0-9]{6}z3944\.[0-9]{2}N/10459\.[0-9]{2}W' || e2e_fail "the own row has no GPS position"
gps_wait_frames 1 20
# The stations the TNC heard between the switches are on the positions page.
e2e_keys p
e2e_wait_for "KA0S01" 15
e2e_wait_for "WB0S02" 15

e2e_quit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
echo "1 passed, 0 failed"

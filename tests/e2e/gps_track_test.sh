#!/usr/bin/env bash
# A mobile station with the simulated GPS on its aux port (a pseudo-terminal) and the simulated
# TNC on its TNC port: the own station moves across the map fix by fix, its own position beacons
# on the TNC's frame log carry the moving position, and the satellite page (SETUP, GPS, Plot)
# shows the satellites of the GPS's GSV sentences until a key is pressed.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/gps_lib.sh"

st="$E2E_TMP/station"
e2e_gps_station "$st"
gps_sim --lat 39.74 --lon -105.10 --speed 900 --course 90
gps_port=$(gps_sim_port 1)
e2e_start "'$E2E_BUILD/kelm' --dir '$st' $(e2e_gps_sets "$gps_port")"

# With a GPS configured the station starts on the positions page; the first fix fills the own row.
e2e_wait_for "NOCALL" 30
gps_wait_frames 1 30
e2e_keys Space
e2e_wait_for "Nmile" 10

# The own label moves east on the map as the fixes come in.
first=$(gps_label_col NOCALL 10) || e2e_fail "the own station is not on the map"
moved=
for _ in $(seq 300); do
  col=$(gps_label_col NOCALL 1) || true
  if [ -n "$col" ] && [ "$col" -gt $((first + 2)) ]; then moved=$col; break; fi
  sleep 0.1
done
[ -n "$moved" ] || e2e_fail "the own station did not move east from column $first"

# The beacons carry the moving position (two different positions, the later further east).
gps_wait_frames 3 60
gps_beacons_move_east || e2e_fail "the beacons did not carry a moving position: $(cat "$E2E_TMP/frames")"

# The satellite page.
e2e_keys M-s
e2e_wait_for "SETUP:" 5
e2e_keys G
e2e_wait_for "GPS:  DGPS" 5
e2e_keys P
e2e_wait_for "AZ-EL DISPLAY" 5
e2e_wait_for "KELM is suspended.  Any KEY to exit." 5
e2e_screen | grep -qE '^ +AZ-EL DISPLAY +PRN +AZ +EL +SIGNAL' || e2e_fail "no satellite table heading"
for _ in $(seq 150); do e2e_screen | grep -qE ' 7  24[5-9]  20  42 #{8}' && break; sleep 0.1; done
e2e_screen | grep -qE ' 7  24[5-9]  20  42 #{8}' || e2e_fail "satellite 7 not shown"
e2e_screen | grep -qE ' 15  11[5-9]  53  --' || e2e_fail "untracked satellite 15 not shown"
e2e_keys x
e2e_wait_gone "AZ-EL DISPLAY" 5

e2e_quit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
echo "1 passed, 0 failed"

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

# The own label moves east on the map as the fixes come in.
gps_moves_east_on_map

# The beacons carry the moving position (two different positions, the later further east).
gps_wait_frames 3 60
gps_beacons_move_east || e2e_fail "the beacons did not carry a moving position: $(cat "$E2E_TMP/frames")"

# The satellite page.
gps_satellite_page

e2e_quit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
echo "1 passed, 0 failed"

#!/usr/bin/env bash
# The GPS through gpsd: the station's aux port is "gpsd:127.0.0.1:PORT" on the simulated GPS's
# gpsd stand-in, which sends sentences only after the station asked for them. The own station
# moves on the map and in its beacons, and the satellite page shows the satellites gpsd passed on;
# when the daemon goes away the port shows the device fault, and when it is back the station
# reconnects, asks again and follows the GPS on.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/gps_lib.sh"

st="$E2E_TMP/station"
e2e_gps_station "$st"
gps_sim --no-pty --gpsd 0 --lat 39.74 --lon -105.10 --speed 900 --course 90 --fault talker
gpsd=$(gps_sim_port 1)
case "$gpsd" in gpsd:127.0.0.1:*) ;; *) e2e_fail "gpssim gave no gpsd port: $gpsd" ;; esac
e2e_start "'$E2E_BUILD/kelm' --dir '$st' $(e2e_gps_sets "$gpsd")"

e2e_wait_for "NOCALL" 30
gps_wait_frames 2 40
gps_beacons_move_east || e2e_fail "the beacons did not carry a moving position: $(cat "$E2E_TMP/frames")"
e2e_wait_for "/KELM/good" 10
# On the map the own station moves east; the satellite page shows the satellites gpsd passed on.
gps_moves_east_on_map
gps_satellite_page

# The daemon goes away: the port fault is shown.
kill "$E2E_GPS_PID"; wait "$E2E_GPS_PID" 2>/dev/null; E2E_GPS_PID=
e2e_wait_for "*DEVICE FAULT*" 15
before=$(gps_beacons | wc -l)

# It comes back on the same port, further east: the station reconnects and follows it.
gps_sim --no-pty --gpsd "${gpsd##*:}" --lat 39.74 --lon -104.70 --speed 900 --course 90
for _ in $(seq 300); do
  last=$(gps_beacons | tail -1 | gps_beacon_lon)
  [ "$(gps_beacons | wc -l)" -gt "$before" ] && [ -n "$last" ] && [ "$last" -lt $((10442 * 100)) ] && break
  sleep 0.1
done
[ -n "$last" ] && [ "$last" -lt $((10442 * 100)) ] || e2e_fail "no beacon from the GPS after it came back: $(cat "$E2E_TMP/frames")"

e2e_quit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
echo "1 passed, 0 failed"

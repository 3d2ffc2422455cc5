# Helpers of the GPS scenarios (sourced after lib.sh).
#
#   e2e_gps_station DIR               a configured station with the simulated TNC on its TNC port
#                                     (started here, frames logged to $E2E_TMP/frames), a map view
#                                     over Denver
#   gps_sim ARGS...                   start tools/gpssim in the background (stopped at the end)
#   gps_sim_port N                    the Nth port name gpssim printed
#   e2e_gps_sets AUXPORT              the --set options of a GPS on AUXPORT
#   gps_label_col NAME SECONDS        the column of NAME on the map rows
#   gps_wait_frames N SECONDS         wait until N own position beacons are on the frame log
#   gps_beacons_move_east             the last beacon lies further east than the first
#   gps_moves_east_on_map             on the map page, the own label moves east as fixes come in
#   gps_satellite_page                SETUP, GPS, Plot: the satellites of the GSV sentences are
#                                     shown until a key ends the page

E2E_GPS_PID=
gps_cleanup() {
  if [ -n "$E2E_GPS_PID" ]; then kill "$E2E_GPS_PID" 2>/dev/null || true; wait "$E2E_GPS_PID" 2>/dev/null || true; fi
  e2e_cleanup
}
trap gps_cleanup EXIT

e2e_gps_station() {
  e2e_tncsim --log "$E2E_TMP/frames" --quiet ${E2E_TNCSIM_ARGS:-}
  local i
  for i in $(seq 50); do [ -s "$E2E_TMP/tncsim.out" ] && break; sleep 0.1; done
  local tnc
  tnc=$(sed -n 1p "$E2E_TMP/tncsim.out")
  [ -n "$tnc" ] || e2e_fail "tncsim did not start"
  e2e_station "$1" "$tnc"
}

gps_sim() {
  "$E2E_BUILD/gpssim" --quiet "$@" >"$E2E_TMP/gpssim.out" 2>"$E2E_TMP/gpssim.err" &
  E2E_GPS_PID=$!
  local i
  for i in $(seq 50); do [ -s "$E2E_TMP/gpssim.out" ] && break; sleep 0.1; done
}

gps_sim_port() { sed -n "${1}p" "$E2E_TMP/gpssim.out"; }

e2e_gps_sets() {
  echo "--set GpsOn=-1 --set AuxPortName=$1 --set AuxRefreshSecs=2 --set AuxTransmitSecs=6" \
    "--set CenterLat=39.74 --set CenterLon=105.0 --set ViewRange=16 --set StreetOutputOn=0"
}

gps_label_col() {
  local name=$1 limit=$2 i r line before
  for i in $(seq $((limit * 10))); do
    for r in $(seq 3 21); do
      line=$(e2e_row "$r")
      case "$line" in *"$name"*) before=${line%%"$name"*}; echo $((${#before} + 1)); return 0 ;; esac
    done
    sleep 0.1
  done
  return 1
}

# Own position beacons on the frame log: «NOCALL>...:@ddhhmmzddmm.mmN/dddmm.mmW...».
gps_beacons() { grep -aE '^NOCALL>[^:]*:@[0-9]{6}z[0-9]{4}\.[0-9]{2}N.[0-9]{5}\.[0-9]{2}W' "$E2E_TMP/frames" 2>/dev/null; }

gps_wait_frames() {
  local i
  for i in $(seq $(($2 * 10))); do
    [ "$(gps_beacons | wc -l)" -ge "$1" ] && return 0
    sleep 0.1
  done
  e2e_fail "fewer than $1 own beacons within $2 s: $(cat "$E2E_TMP/frames" 2>/dev/null)"
}

# West longitude in minutes of the beacon line on stdin.
gps_beacon_lon() { sed -E 's/^[^:]*:@[0-9]{6}z[0-9]{4}\.[0-9]{2}N.([0-9]{3})([0-9]{2}\.[0-9]{2})W.*/\1 \2/' | awk '{ printf "%d\n", ($1 * 60 + $2) * 100 }'; }

gps_beacons_move_east() {
  local first last
  first=$(gps_beacons | head -1 | gps_beacon_lon)
  last=$(gps_beacons | tail -1 | gps_beacon_lon)
  [ -n "$first" ] && [ -n "$last" ] && [ "$last" -lt "$first" ]
}

gps_moves_east_on_map() {
  e2e_keys Space
  e2e_wait_for "Nmile" 10
  local first col moved=
  first=$(gps_label_col NOCALL 10) || e2e_fail "the own station is not on the map"
  for _ in $(seq 300); do
    col=$(gps_label_col NOCALL 1) || true
    if [ -n "$col" ] && [ "$col" -gt $((first + 2)) ]; then moved=$col; break; fi
    sleep 0.1
  done
  [ -n "$moved" ] || e2e_fail "the own station did not move east from column $first"
}

gps_satellite_page() {
  e2e_keys M-s
  e2e_wait_for "SETUP:" 5
  e2e_keys G
  e2e_wait_for "GPS:  DGPS" 5
  e2e_keys P
  e2e_wait_for "AZ-EL DISPLAY" 5
  # The GPS is on the aux port: the station goes on receiving under the page.
  e2e_wait_for " Any KEY to exit." 5
  e2e_screen | grep -q "suspended" && e2e_fail "the satellite page says the station is suspended"
  e2e_screen | grep -qE '^ +AZ-EL DISPLAY +PRN +AZ +EL +SIGNAL' || e2e_fail "no satellite table heading"
  local _
  for _ in $(seq 150); do e2e_screen | grep -qE ' 7  24[5-9]  20  42 #{8}' && break; sleep 0.1; done
  e2e_screen | grep -qE ' 7  24[5-9]  20  42 #{8}' || e2e_fail "satellite 7 not shown"
  e2e_screen | grep -qE ' 15  11[5-9]  53  --' || e2e_fail "untracked satellite 15 not shown"
  e2e_keys x
  e2e_wait_gone "AZ-EL DISPLAY" 5
}

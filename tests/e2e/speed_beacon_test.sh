#!/usr/bin/env bash
# Beaconing by speed and turns with the simulated GPS driving a route, second by second, and the
# station's frames on kisshub's log (each with its time): on the motorway the position goes out at
# the fast period, a right-angle turn at 10 mph sends one at once (the 10 mph period would be a
# minute), and standing after it the next one waits for the slow period. The periods are
# shortened by the settings (fast 10 s, slow 90 s, turns 5 s apart) so the run takes under three
# minutes; the figures are printed.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/gps_lib.sh"

hub_log="$E2E_TMP/hub.log"
"$E2E_BUILD/kisshub" --port 0 --log "$hub_log" >"$E2E_TMP/hub.out" 2>&1 &
hub_pid=$!
trap 'kill $hub_pid 2>/dev/null; gps_cleanup' EXIT
for _ in $(seq 50); do grep -q listening "$E2E_TMP/hub.out" && break; sleep 0.1; done
hub=$(sed -n 's/^kisshub listening on //p' "$E2E_TMP/hub.out")
[ -n "$hub" ] || e2e_fail "kisshub did not start"

# The route, one RMC sentence a second: 45 s at 70 mph heading east, 20 s at 10 mph, a right
# angle to the south in 4 s at 10 mph, then standing.
python3 - "$E2E_TMP/route.nmea" <<'PY'
import sys
def rmc(t, knots, course):
    body = "GPRMC,%02d%02d%02d,A,3944.000,N,10459.000,W,%05.1f,%05.1f,010127,," % (
        10 + t // 3600, t // 60 % 60, t % 60, knots, course)
    x = 0
    for c in body:
        x ^= ord(c)
    return "$%s*%02X" % (body, x)
with open(sys.argv[1], "w") as f:
    for t in range(400):
        if t < 45: mph, course = 70, 90
        elif t < 65: mph, course = 10, 90
        elif t < 69: mph, course = 10, 90 + (t - 64) * 22.5
        elif t < 75: mph, course = 10, 180
        else: mph, course = 0, 180
        f.write(rmc(t, mph / 1.15078, course) + "\n")
PY
gps_sim --play "$E2E_TMP/route.nmea" --interval 1 --lines 1
gps_port=$(gps_sim_port 1)
[ -n "$gps_port" ] || e2e_fail "gpssim did not start: $(cat "$E2E_TMP/gpssim.err")"
st="$E2E_TMP/station"
e2e_station "$st"
e2e_start "'$E2E_BUILD/kelm' --dir '$st' --set TncPortOn=1 --set TncPortName=kiss-tcp:$hub \
  --set GpsOn=-1 --set AuxPortName=$gps_port --set AuxRefreshSecs=2 --set StreetOutputOn=0 \
  --set SpeedBeaconOn=1 --set SpeedBeaconFastSecs=10 --set SpeedBeaconSlowSecs=90 --set TurnMinSecs=5"

# The own position reports on the hub's log as «TIME COURSE SPEED» (speed in whole knots: 70 mph is
# 060, 10 mph 008).
beacons() {
  sed -nE 's/^([0-9.]+) c[0-9]+ p[0-9]+ NOCALL>[^:]*:[!=@/].*[0-9]{4}\.[0-9]{2}[NS].[0-9]{5}\.[0-9]{2}[EW].([0-9]{3})\/([0-9]{3}).*/\1 \2 \3/p' \
    "$hub_log" 2>/dev/null
}
# Waits until a report with speed $1 follows one with speed $2 (or any, "") on the log.
wait_beacon() {
  for _ in $(seq $(($3 * 10))); do
    beacons | awk -v s="$1" -v after="$2" 'after == "" || seen { if ($3 == s) found = 1 } $3 == after { seen = 1 } END { exit !found }' &&
      return 0
    sleep 0.1
  done
  e2e_fail "no report at speed $1 within $3 s; reports: $(beacons | tr '\n' ';')"
}
wait_beacon 008 060 120
wait_beacon 000 008 150

beacons | awk '
  { t[NR] = $1; course[NR] = $2 + 0; speed[NR] = $3 }
  END {
    for (i = 2; i <= NR; i++) if (speed[i] == "060" && speed[i - 1] == "060") {
      gap = t[i] - t[i - 1]; fast++
      if (gap < 9.5 || gap > 17) { printf "motorway gap %.1f s\n", gap; bad = 1 }
      printf "motorway gap: %.1f s\n", gap
    }
    if (fast < 1) { print "fewer than two reports on the motorway"; bad = 1 }
    for (i = 1; i <= NR && speed[i] != "008"; i++);
    if (i > NR || i == 1) { print "no report in the turn"; exit 1 }
    printf "turn report: %.1f s after the last motorway one, course %03d\n", t[i] - t[i - 1], course[i]
    if (t[i] - t[i - 1] > 45) { print "the turn did not send at once (the 10 mph period is 60 s)"; bad = 1 }
    if (course[i] < 144) { print "the report in the turn is not past the turn threshold"; bad = 1 }
    if (i == NR || speed[i + 1] != "000") { print "the report after the turn is not the standing one"; exit 1 }
    printf "standing report: %.1f s after the turn report\n", t[i + 1] - t[i]
    if (t[i + 1] - t[i] < 88 || t[i + 1] - t[i] > 97) { print "standing did not wait for the slow period (90 s)"; bad = 1 }
    exit bad
  }' || e2e_fail "the reports do not follow the speed and the turns: $(beacons | tr '\n' ';')"

e2e_quit
echo "1 passed, 0 failed"

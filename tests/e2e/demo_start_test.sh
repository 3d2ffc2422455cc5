#!/usr/bin/env bash
# A first run with --demo on an empty station directory: no new-user questions, the demo station
# on the simulated TNC, which initialises with the station's call (here set with --set) and plays
# its traffic; quitting stops the simulator too.
source "$(dirname "$0")/lib.sh"

st="$E2E_TMP/station"
e2e_start "'$E2E_BUILD/kelm' --dir '$st' --demo --set MyCall=n0tst-3"
e2e_wait_for "MYA RELAY" 10
e2e_wait_for "Pos:" 20
e2e_screen | grep -qF "Call sign" && e2e_fail "the demo run asked the new-user questions"
pgrep -f "tncsim.*$st" >/dev/null || e2e_fail "no simulated TNC running"

e2e_quit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
sleep 0.5
pgrep -f "tncsim.*$st" >/dev/null && e2e_fail "the simulated TNC outlived the station"
echo "1 passed, 0 failed"

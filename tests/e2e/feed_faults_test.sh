#!/usr/bin/env bash
# Faults of the network feed: a server that refuses, closes, stalls (no keep-alive) or sends hostile
# lines (overlong, control bytes, a line that never ends). Each time the station keeps running,
# shows the feed's state, connects again with the growing delay and keeps what it had received.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/feed_lib.sh"

# The positions of the shared traffic file (its message would be acknowledged again on every loop).
traffic="$E2E_TMP/traffic.txt"
grep -v "::" "$E2E_SOURCE/tests/e2e/feed_traffic.txt" >"$traffic"
st="$E2E_TMP/station"
feed_station "$st"
kelm() { e2e_start "'$E2E_BUILD/kelm' --dir '$st' /N --set FeedServer=$FEED_ADDR --set FeedPasscode=12345"; }
# Seconds between the first log lines holding $2 and $3 in log $1.
gap() {
  local a b
  a=$(grep -F -- "$2" "$E2E_TMP/$1.log" | head -1 | awk '{print $1}')
  b=$(grep -F -- "$3" "$E2E_TMP/$1.log" | head -1 | awk '{print $1}')
  awk -v a="$a" -v b="$b" 'BEGIN { printf "%.1f", b - a }'
}
at_least() { awk -v x="$1" -v y="$2" 'BEGIN { exit !(x >= y) }'; }

# ---- Refused twice: tried again after 2 s, then after 4 s, then logged in.
feed_sim refuse --passcode 12345 --traffic "$traffic" --rate 20 --loop --keepalive 5 --refuse 2
kelm
e2e_wait_for "NET retry" 20
feed_log_wait refuse "login 3 NOCALL" 30
e2e_wait_for "NET ver-rx" 10
g1=$(gap refuse "refuse connection 1" "refuse connection 2")
g2=$(gap refuse "refuse connection 2" "connect 3")
at_least "$g1" 1.5 && at_least "$g2" 3.5 && ! at_least "$g1" 3.5 ||
  e2e_fail "retry delays $g1 s and $g2 s are not 2 s and 4 s"
e2e_quit
feed_stop

# ---- Closed after a few lines: the stations stay, the station logs in again.
feed_sim drop --passcode 12345 --traffic "$traffic" --rate 20 --keepalive 5 --drop-after 3
kelm
feed_log_wait drop "drop client 1" 20
feed_log_wait drop "login 2 NOCALL" 20
e2e_wait_for "NET ver-rx" 10
e2e_wait_for "W0NET-9" 10
e2e_wait_for "K0FEED" 10
e2e_quit
feed_stop

# ---- Stalled: no line and no keep-alive any more; after two keep-alive periods the station
# leaves the connection and makes a new one.
feed_sim stall --passcode 12345 --traffic "$traffic" --rate 20 --keepalive 20 --stall-after 2
kelm
feed_log_wait stall "stall client 1" 20
e2e_wait_for "NET ver-rx" 10
e2e_wait_for "W0NET-9" 10
feed_log_wait stall "login 2 NOCALL" 90
e2e_wait_for "W0NET-9" 10
e2e_quit
feed_stop

# ---- Hostile lines: the screen is not taken over, keys still act, and the endless line counts as
# silence, so the station connects again.
feed_sim hostile --passcode 12345 --keepalive 20 --hostile
kelm
feed_log_wait hostile "login 1 NOCALL" 20
e2e_wait_for "NET ver-rx" 20
e2e_wait_for "COLORADO" 10
e2e_keys p
e2e_wait_for "POSITIONS" 10
e2e_keys Space
e2e_wait_for "COLORADO" 10
feed_log_wait hostile "login 2 NOCALL" 90
e2e_wait_for "COLORADO" 10
e2e_quit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
echo "1 passed, 0 failed"

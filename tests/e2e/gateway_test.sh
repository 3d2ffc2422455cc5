#!/usr/bin/env bash
# The station as a gateway: its TNC a KISS client of kisshub (the radio channel), its feed the
# simulated server. Packets put on the hub reach the server's client log with their path and
# qAR,NOCALL; one with NOGATE, a third-party packet with TCPIP inside and the station's own packet
# heard back do not (each is sent before a packet that does, and the log keeps the order). With
# network to radio on, the feed's message to a station heard directly on the hub goes out on the
# hub as a third-party packet, followed by its sender's position, and the message to a station
# never heard does not go out.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/feed_lib.sh"

"$E2E_BUILD/kisshub" --port 0 --log "$E2E_TMP/hub.log" >"$E2E_TMP/hub.out" 2>&1 &
FEED_PIDS+=($!)
for _ in $(seq 50); do grep -q "listening on" "$E2E_TMP/hub.out" && break; sleep 0.1; done
hub=$(sed -n 's/.*listening on .*:\([0-9]*\)$/\1/p' "$E2E_TMP/hub.out" | head -1)
[ -n "$hub" ] || e2e_fail "kisshub did not start: $(cat "$E2E_TMP/hub.out")"
send() { python3 "$E2E_SOURCE/tests/e2e/kiss_send.py" 127.0.0.1 "$hub" "$E2E_TMP/hub.log" "$@" || e2e_fail "kiss_send"; }
# hub_wait TEXT: wait until a frame holding TEXT went over the hub.
hub_wait() {
  for _ in $(seq 600); do grep -qF -- "$1" "$E2E_TMP/hub.log" && return 0; sleep 0.1; done
  e2e_fail "no frame with \"$1\" on the hub: $(cat "$E2E_TMP/hub.log")"
}

# The feed: a message to N0ABC (heard directly on the hub below), one to a station never heard,
# then the sender's position; played over and over.
cat >"$E2E_TMP/traffic.txt" <<'EOF'
W0NET>KELM,TCPIP*,qAC,T2DEN::N0ABC    :hello by gateway{5
W0NET>KELM,TCPIP*,qAC,T2DEN::N0NEVER  :nobody hears me{6
W0NET>KELM,TCPIP*,qAC,T2DEN:!3945.10N/10459.20W-Net sender
EOF
feed_sim feed --passcode 12345 --traffic "$E2E_TMP/traffic.txt" --rate 2 --loop --keepalive 5

st="$E2E_TMP/station"
feed_station "$st"
e2e_start "'$E2E_BUILD/kelm' --dir '$st' /N --set TncPortName=kiss-tcp:127.0.0.1:$hub --set FeedServer=$FEED_ADDR \
  --set FeedPasscode=12345 --set GateToFeedOn=on --set GateToRadioOn=on"
e2e_wait_for "NET ver-rx GATE" 20
feed_log_wait feed "login 1 NOCALL pass ***** verified"

# ---- Radio to network
send "N0XYZ>KELMT3,NOGATE:>stay on the radio" \
  "K0OTH>KELMT3,WIDE1-1:}W0NET>KELM,TCPIP,K0OTH*::N0ABC    :from another gateway{9" \
  "NOCALL>KELMT3,N0DIG*:>own packet heard back" \
  "N0DIG-7>KELMT3,N0DIG*,WIDE2-1:!3944.50N/10459.50W>Digipeated mobile" \
  "N0ABC>KELMT3,WIDE1-1,WIDE2-1:!3944.20N/10458.80W-Heard directly"
feed_log_wait feed "recv NOCALL: N0ABC>KELMT3,WIDE1-1,WIDE2-1,qAR,NOCALL:!3944.20N/10458.80W-Heard directly"
grep -qF "recv NOCALL: N0DIG-7>KELMT3,N0DIG*,WIDE2-1,qAR,NOCALL:!3944.50N/10459.50W>Digipeated mobile" "$E2E_TMP/feed.log" ||
  e2e_fail "the digipeated packet did not go up with its marks: $(cat "$E2E_TMP/feed.log")"
for refused in "stay on the radio" "from another gateway" "own packet heard back"; do
  grep -qF "$refused" "$E2E_TMP/feed.log" && e2e_fail "\"$refused\" went up: $(grep recv "$E2E_TMP/feed.log")"
done

# ---- Network to radio: N0ABC was heard directly, so the feed's next message to it goes out, with
# the gateway's path, and then W0NET's position; the message to N0NEVER, between them in the
# traffic, never does.
hub_wait "NOCALL>KELMT3,WIDE1-1:}W0NET>KELM,TCPIP,NOCALL*::N0ABC    :hello by gateway{5"
hub_wait "NOCALL>KELMT3,WIDE1-1:}W0NET>KELM,TCPIP,NOCALL*:!3945.10N/10459.20W-Net sender"
grep -qF "nobody hears me" "$E2E_TMP/hub.log" && e2e_fail "the message to a station never heard went out"
grep "recv NOCALL" "$E2E_TMP/feed.log" | grep -qF "}" && e2e_fail "a packet gated down came back up"

# The gateway page has the counts.
e2e_keys M-g
e2e_wait_for "KELM GATEWAY" 10
e2e_row 8 | grep -qE "Gated up +2 +Gated down +[1-9]" || e2e_fail "the page's counts: $(e2e_row 8)"
e2e_quit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
echo "1 passed, 0 failed"

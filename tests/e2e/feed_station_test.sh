#!/usr/bin/env bash
# The station on the simulated network feed. Verified: it logs in, lists and maps the stations the
# feed plays, shows the feed's state, acknowledges a message from the feed over the feed, and its
# own beacon reaches the feed with the client path; the login's range filter keeps a station far
# away out. Receive-only: the same traffic is heard, and
# the feed's log shows not one line from the station after its login.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/feed_lib.sh"

traffic="$E2E_SOURCE/tests/e2e/feed_traffic.txt"
st="$E2E_TMP/station"
feed_station "$st"

# ---- Verified, sending on
feed_sim verified --passcode 12345 --traffic "$traffic" --rate 20 --loop --keepalive 5
e2e_start "'$E2E_BUILD/kelm' --dir '$st' /N --set FeedServer=$FEED_ADDR --set FeedPasscode=12345 --set FeedSendOn=on --set FeedFilter=r/39.7/-105/200"
e2e_wait_for "NET verif" 20
feed_log_wait verified "login 1 NOCALL pass ***** verified filter r/39.7/-105/200"
grep -q "12345" "$E2E_TMP/verified.log" && e2e_fail "the passcode reached the log"
# On the map: the stations near Denver the feed plays.
e2e_wait_for "W0NET-9" 20
e2e_wait_for "K0FEED" 20
# The message from the feed is acknowledged by the feed, from the station's call, path TCPIP*.
feed_log_wait verified "recv NOCALL: NOCALL>KELMT3,TCPIP*::N0ABC    :ack12"
# The beacon sent now reaches the feed.
e2e_keys x
e2e_wait_for "XMT:" 10
e2e_keys p
feed_log_wait verified "recv NOCALL: NOCALL>KELMT3,TCPIP*:=3944.00N/10459.00W-Feed test station"
# The positions list shows the feed's stations, marked as heard on the network only.
e2e_keys p
e2e_wait_for "POSITIONS" 10
e2e_wait_for "W0NET-9" 10
e2e_screen | grep "W0NET-9" | grep -qF "(net)" || e2e_fail "W0NET-9 not marked as heard on the network"
# The range filter of the login kept the station on the far side of the world away.
e2e_screen | grep -q "VK2FAR" && e2e_fail "the range filter let VK2FAR through"
e2e_screen | grep -q "12345" && e2e_fail "the passcode is on the screen"
e2e_quit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
feed_stop

# ---- Receive-only (passcode -1), sending on all the same
feed_sim rxonly --passcode 12345 --traffic "$traffic" --rate 20 --loop --keepalive 5
e2e_start "'$E2E_BUILD/kelm' --dir '$st' /N --set FeedServer=$FEED_ADDR --set FeedPasscode=-1 --set FeedSendOn=on"
e2e_wait_for "NET rx-only" 20
feed_log_wait rxonly "login 1 NOCALL pass -1 unverified"
e2e_wait_for "K0FEED" 20
# The message has been heard (the traffic loops), the beacon is sent now: still nothing goes out.
e2e_keys x
e2e_wait_for "XMT:" 10
e2e_keys p
e2e_wait_for "Sending to TNC" 10
e2e_keys r
e2e_wait_for "hello by net" 10
grep -q "recv" "$E2E_TMP/rxonly.log" && e2e_fail "a receive-only login sent: $(grep recv "$E2E_TMP/rxonly.log")"
e2e_quit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
echo "1 passed, 0 failed"

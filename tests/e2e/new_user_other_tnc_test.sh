#!/usr/bin/env bash
# The new-user questions on fresh station directories, for the TNC kinds beyond the text TNCs.
# KISS over TCP to kisshub: the address is tried, what answered is shown, the answers are saved,
# and the next start talks to the hub (the hub's log has the station's frames). Network feed only:
# no TNC port, the feed's server and filter asked, and the station lists the feed's stations.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/feed_lib.sh"

hub_log="$E2E_TMP/hub.log"
"$E2E_BUILD/kisshub" --port 0 --log "$hub_log" >"$E2E_TMP/hub.out" 2>&1 &
hub_pid=$!
trap 'kill $hub_pid 2>/dev/null; feed_cleanup' EXIT
for _ in $(seq 50); do grep -q listening "$E2E_TMP/hub.out" && break; sleep 0.1; done
hub=$(sed -n 's/^kisshub listening on //p' "$E2E_TMP/hub.out")
[ -n "$hub" ] || e2e_fail "kisshub did not start"

answer() {  # answer PROMPT TEXT: wait for the question, type the answer and Enter
  e2e_wait_for "$1" 10
  [ -n "$2" ] && e2e_keys -l "$2"
  e2e_keys Enter
  e2e_wait_gone "$1" 5
}

# ---- KISS over TCP
st="$E2E_TMP/kiss"
e2e_start "'$E2E_BUILD/kelm' --dir '$st'"
answer "Radio CALLSIGN" "n0kis-2"
e2e_wait_for "F no radio: network feed only" 10
answer "Kind of TNC" "n"
answer "KISS over TCP address" "$hub"
e2e_wait_for "kiss-tcp:$hub answered" 10
answer "Band HF or VHF" ""
answer "PC clock in (Z)ulu" ""
answer "Time Zone" ""
answer "Will your other COMM port be used" ""
e2e_wait_for "DISPLAYS:" 10
grep -q "kiss-tcp:$hub" "$st/CFIG821.KEL" || e2e_fail "the KISS port was not saved: $(sed -n 4p "$st/CFIG821.KEL")"
e2e_quit

# The next start asks nothing and talks to the hub.
clients=$(grep -c "connected" "$hub_log")
e2e_start "'$E2E_BUILD/kelm' --dir '$st'"
e2e_wait_for "TNC OK" 15
e2e_screen | grep -qF "Radio CALLSIGN" && e2e_fail "the second start asked the new-user questions"
# A message to another station goes out at once: it reaches the hub, on today's path.
e2e_keys S
e2e_wait_for "To:" 5
e2e_keys -l N0XYZ
e2e_keys Enter
e2e_wait_for "Entr MsgText:" 5
e2e_keys -l "Hello hub"
e2e_keys Enter
sent=" N0KIS-2>KELMT3,WIDE1-1,WIDE2-1::N0XYZ    :Hello hub"
for _ in $(seq 300); do grep -qF "$sent" "$hub_log" && break; sleep 0.1; done
grep -qF "$sent" "$hub_log" || e2e_fail "no message of the station on the hub: $(cat "$hub_log")"
[ "$(grep -c "connected" "$hub_log")" -gt "$clients" ] || e2e_fail "the second start did not connect"
e2e_quit

# ---- Network feed only
feed_sim feed --traffic "$E2E_SOURCE/tests/e2e/feed_traffic.txt" --rate 20 --loop --keepalive 5
st="$E2E_TMP/feed"
e2e_start "'$E2E_BUILD/kelm' --dir '$st'"
answer "Radio CALLSIGN" "n0net"
answer "Kind of TNC" "f"
answer "Network feed server" "$FEED_ADDR"
e2e_wait_for "receive-only until a passcode is set" 5
answer "Feed filter" "r/39.7/-105/200"
answer "PC clock in (Z)ulu" ""
answer "Time Zone" ""
answer "Will your other COMM port be used" ""
e2e_wait_for "NET rx-only" 20
feed_log_wait feed "login 1 N0NET pass -1 unverified filter r/39.7/-105/200"
e2e_keys p
e2e_wait_for "POSITIONS" 10
e2e_wait_for "W0NET-9" 20
e2e_wait_for "K0FEED" 10
e2e_quit
grep -q '^"NONE"' "$st/CFIG821.KEL" || e2e_fail "the TNC port is not empty: $(sed -n 4p "$st/CFIG821.KEL")"
sed -n 6p "$st/CFIG821.KEL" | grep -q '^0,' || e2e_fail "the TNC port is on: $(sed -n 6p "$st/CFIG821.KEL")"
grep -q "^FeedServer=$FEED_ADDR" "$st/CFIG821.KEL" || e2e_fail "the feed server was not saved"
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
echo "1 passed, 0 failed"

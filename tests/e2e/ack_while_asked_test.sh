#!/usr/bin/env bash
# A station goes on listening while its operator is asked: station B sits at the "To:" question
# with a half-typed call while station A sends it a message through kisshub. B's acknowledgement
# reaches the air (the hub's log) while the question is still open and what was typed is still
# there; the message page that shows the message opens only after the question closes.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/two_stations_lib.sh"
hub_start

two_station_dir "$E2E_TMP/a" N0AAA "kiss-tcp:$hub"
two_station_dir "$E2E_TMP/b" N0BBB "kiss-tcp:$hub"
two_station_start

# B opens the message question and types half a call.
e2e_tmux send-keys -t e2e:b S
wait_on b "To:" 5
e2e_tmux send-keys -t e2e:b -l "N0C"
wait_on b "N0C" 5

# A sends B a message.
send_message a N0BBB "while you type"

# B's acknowledgement goes on the air with its question open.
acked=""
for _ in $(seq 600); do
  if grep -q "N0BBB>[^:]*::N0AAA    :ack[0-9]" "$hub_log"; then acked=1; break; fi
  sleep 0.1
done
[ -n "$acked" ] || { screen_of b >&2; e2e_fail "B did not acknowledge within 60 s"; }
screen_of b | grep -q "To:" || { screen_of b >&2; e2e_fail "B's question closed before its acknowledgement"; }
screen_of b | grep -qF "N0C" || { screen_of b >&2; e2e_fail "what B's operator typed is gone"; }
wait_on a "To N0BBB    *ACK* " 30

# B's operator leaves the question; the message is on B's page.
e2e_tmux send-keys -t e2e:b Escape
wait_on b "Fm N0AAA    :while you type" 10

two_stations_quit
echo "1 passed, 0 failed"

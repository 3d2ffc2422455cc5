#!/usr/bin/env bash
# Two stations on one virtual radio channel (kisshub over KISS-TCP). B sends A a message; A, set
# to send the reply form, answers with a text typed in UTF-8, its number followed by "}" and the
# number of B's message, so the one frame acknowledges B's message too. B shows the text as it
# was typed and acknowledges the number; A marks its line acknowledged.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/two_stations_lib.sh"
hub_start

two_station_dir "$E2E_TMP/a" N0AAA-1 "kiss-tcp:$hub"
two_station_dir "$E2E_TMP/b" N0BBB-2 "kiss-tcp:$hub"
two_station_start --set ReplyAckOn=1

send() {  # send FROM TO TEXT: S, the addressee, the text typed as it is (UTF-8)
  e2e_tmux send-keys -t "e2e:$1" S
  wait_on "$1" "To:" 5
  e2e_tmux send-keys -t "e2e:$1" "$2" Enter
  wait_on "$1" "Entr MsgText:" 5
  e2e_tmux send-keys -t "e2e:$1" -l "$3"
  e2e_tmux send-keys -t "e2e:$1" Enter
}

# B asks; A shows the message (and acknowledges it at once, as every station does).
send b N0AAA-1 "Are you there?"
wait_on a "Fm N0BBB-2  :Are you there?" 60

# hub_carried FROM TEXT...: wait until the hub has carried a frame from FROM that holds every TEXT
# (its log shows bytes beyond ASCII as \xNN).
hub_carried() {
  local from=$1
  shift
  for _ in $(seq 300); do
    local frames
    frames=$(grep -F "$from>" "$hub_log" 2>/dev/null)
    for text in "$@"; do frames=$(grep -F -- "$text" <<<"$frames"); done
    [ -n "$frames" ] && return 0
    sleep 0.1
  done
  e2e_fail "no frame from $from with: $* (last ones: $(grep -F "$from>" "$hub_log" | tail -3))"
}

# A answers in the reply form, with umlauts, a sharp s and a degree sign: numbered 0, and "}0"
# acknowledging B's message 0.
send a N0BBB-2 "Grüße aus München 20°C"
hub_carried N0AAA-1 "nchen 20" "{0}0"

# B shows it as typed and acknowledges its number; A marks its line.
wait_on b "Fm N0AAA-1  :Grüße aus München 20°C" 60
hub_carried N0BBB-2 ":N0AAA-1  :ack0"
wait_on a "To N0BBB-2  *ACK* e aus München 20°C" 60
wait_on b "To N0AAA-1  *ACK* ou there?" 60
echo "1 passed, 0 failed"

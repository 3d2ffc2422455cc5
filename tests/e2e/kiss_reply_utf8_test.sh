#!/usr/bin/env bash
# Two stations on one virtual radio channel (kisshub over KISS-TCP). B sends A a message; A, set
# to send the reply form, answers with a text typed in UTF-8, its number followed by "}" and the
# number of B's message, so the one frame acknowledges B's message too. B shows the text as it
# was typed and acknowledges the number; A marks its line acknowledged.
source "$(dirname "$0")/lib.sh"

hub_log="$E2E_TMP/hub.log"
"$E2E_BUILD/kisshub" --port 0 --log "$hub_log" >"$E2E_TMP/hub.out" 2>&1 &
hub_pid=$!
trap 'kill $hub_pid 2>/dev/null; e2e_cleanup' EXIT
for _ in $(seq 50); do grep -q listening "$E2E_TMP/hub.out" && break; sleep 0.1; done
hub=$(sed -n 's/^kisshub listening on //p' "$E2E_TMP/hub.out")
[ -n "$hub" ] || e2e_fail "kisshub did not start"

# A station directory with call $2 on the hub; retries are held at most 10 s apart.
make_station() {
  local dir=$1 call=$2
  mkdir -p "$dir"
  awk -v call="$call" -v port="kiss-tcp:$hub" '
    { sub(/\r$/, "") }
    NR == 1 { printf "%-9s %s\r\n", call, substr($0, 11); next }
    NR == 2 { printf "%-9s %s\r\n", call, substr($0, 11); next }
    NR == 4 { printf "\"%s\",\"TNC\"\r\n", port; next }
    NR == 6 { printf "-1,\"9600\",\"ECHO\"\r\n"; next }
    NR == 8 { printf " 10 , Maximum seconds between packets\r\n"; next }
    { printf "%s\r\n", $0 }' "$E2E_SOURCE/tests/data/CFIG821.KEL" >"$dir/CFIG821.KEL"
}
make_station "$E2E_TMP/a" N0AAA-1
make_station "$E2E_TMP/b" N0BBB-2

# One tmux server, a window per station.
E2E_SOCKET="$E2E_TMP/tmux.sock"
e2e_tmux -f /dev/null new-session -d -x 80 -y 25 -s e2e -n b "'$E2E_BUILD/kelm' --dir '$E2E_TMP/b' --set LockOn=0" ||
  e2e_fail "tmux did not start"
e2e_tmux set-option -t e2e status off >/dev/null
e2e_tmux new-window -t e2e -n a "'$E2E_BUILD/kelm' --dir '$E2E_TMP/a' --set LockOn=0 --set ReplyAckOn=1"
screen_of() { e2e_tmux capture-pane -p -t "e2e:$1"; }
wait_on() {  # wait_on WINDOW TEXT SECONDS
  local i=0
  while [ "$i" -lt $(($3 * 10)) ]; do
    screen_of "$1" | grep -qF -- "$2" && return 0
    sleep 0.1
    i=$((i + 1))
  done
  echo "---- station $1 ----" >&2
  screen_of "$1" >&2
  e2e_fail "\"$2\" did not appear on station $1 within $3 s"
}
wait_on a "DISPLAYS:" 15
wait_on b "DISPLAYS:" 15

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

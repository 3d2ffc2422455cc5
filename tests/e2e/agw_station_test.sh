#!/usr/bin/env bash
# A station on AGW and one on KISS over TCP, both on kisshub (which serves the two interfaces on
# one virtual channel): A, on the hub's AGW port, sends B a message with S; B shows it on its
# message page and acknowledges it; A marks the line "*ACK* ". The hub's log shows A's AGW
# connection registering A's call.
source "$(dirname "$0")/lib.sh"

hub_log="$E2E_TMP/hub.log"
"$E2E_BUILD/kisshub" --port 0 --agw-port 0 --log "$hub_log" >"$E2E_TMP/hub.out" &
hub_pid=$!
trap 'kill $hub_pid 2>/dev/null; e2e_cleanup' EXIT
for _ in $(seq 50); do grep -q "AGW listening" "$E2E_TMP/hub.out" && break; sleep 0.1; done
kiss=$(sed -n 's/^kisshub listening on //p' "$E2E_TMP/hub.out")
agw=$(sed -n 's/^kisshub AGW listening on //p' "$E2E_TMP/hub.out")
[ -n "$kiss" ] && [ -n "$agw" ] || e2e_fail "kisshub did not start"

# A station directory with call $2 on TNC port $3; retries are held at most 10 s apart.
make_station() {
  local dir=$1 call=$2 port=$3
  mkdir -p "$dir"
  awk -v call="$call" -v port="$port" '
    { sub(/\r$/, "") }
    NR == 1 { printf "%-9s %s\r\n", call, substr($0, 11); next }
    NR == 2 { printf "%-9s %s\r\n", call, substr($0, 11); next }
    NR == 4 { printf "\"%s\",\"TNC\"\r\n", port; next }
    NR == 6 { printf "-1,\"9600\",\"ECHO\"\r\n"; next }
    NR == 8 { printf " 10 , Maximum seconds between packets\r\n"; next }
    { printf "%s\r\n", $0 }' "$E2E_SOURCE/tests/data/CFIG821.KEL" >"$dir/CFIG821.KEL"
}
make_station "$E2E_TMP/a" N0AAA "agw:$agw"
make_station "$E2E_TMP/b" N0BBB "kiss-tcp:$kiss"

E2E_SOCKET="$E2E_TMP/tmux.sock"
e2e_tmux -f /dev/null new-session -d -x 80 -y 25 -s e2e -n b "'$E2E_BUILD/kelm' --dir '$E2E_TMP/b' --set LockOn=0" ||
  e2e_fail "tmux did not start"
e2e_tmux set-option -t e2e status off >/dev/null
e2e_tmux new-window -t e2e -n a "'$E2E_BUILD/kelm' --dir '$E2E_TMP/a' --set LockOn=0"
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
wait_on a "TNC OK" 15

e2e_tmux send-keys -t e2e:a S
wait_on a "To:" 5
e2e_tmux send-keys -t e2e:a N0BBB Enter
wait_on a "Entr MsgText:" 5
e2e_tmux send-keys -t e2e:a "Over AGW" Enter
wait_on a "To N0BBB    *ACK* AGW" 120
wait_on b "Fm N0AAA    :Over AGW" 5
grep -q "registered N0AAA" "$hub_log" || e2e_fail "the AGW station did not register its call"
grep -q "(AGW)" "$hub_log" || e2e_fail "the hub saw no AGW client"

for w in a b; do
  e2e_tmux send-keys -t "e2e:$w" q
  wait_on "$w" "Quit with changes" 5
  e2e_tmux send-keys -t "e2e:$w" Escape
done
echo "1 passed, 0 failed"

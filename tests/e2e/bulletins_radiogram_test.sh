#!/usr/bin/env bash
# Two stations on one simulated channel (kisshub over KISS-TCP): station A sends a bulletin, an
# announcement and a radiogram (header, address, two text lines, signature) to station B. B files
# the bulletins on its bulletin page and, when the signature part arrives, shows the radiogram
# form filled in with its automatic receipt; A sees every part acknowledged. Then B sends a
# general query "?KELM?" from the XMT menu, and A's position and status come back on the air
# within the answer delay (5 to 65 s, plus the tick that sends what is due), measured on the
# hub's frame log.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/two_stations_lib.sh"
hub_start

# A station directory with call $2 at position $3 on the hub, with a status text.
make_station() {
  local dir=$1 call=$2 pos=$3
  mkdir -p "$dir"
  awk -v call="$call" -v pos="$pos" -v port="kiss-tcp:$hub" '
    { sub(/\r$/, "") }
    NR == 1 { printf "%-9s @000000z%s-Test station\r\n", call, pos; next }
    NR == 2 { printf "%-9s 000000 >000000zOn the air for the test\r\n", call; next }
    NR == 4 { printf "\"%s\",\"TNC\"\r\n", port; next }
    NR == 6 { printf "-1,\"9600\",\"ECHO\"\r\n"; next }
    { printf "%s\r\n", $0 }' "$E2E_SOURCE/tests/data/CFIG821.KEL" >"$dir/CFIG821.KEL"
}
make_station "$E2E_TMP/a" N0AAA 3944.40N/10459.40W
make_station "$E2E_TMP/b" N0BBB 3945.00N/10500.00W

# One tmux server, a window per station; B's map (and so its query circle) is centred on A.
E2E_SOCKET="$E2E_TMP/tmux.sock"
e2e_tmux -f /dev/null new-session -d -x 80 -y 25 -s e2e -n b \
  "'$E2E_BUILD/kelm' --dir '$E2E_TMP/b' --set LockOn=0 --set CenterLat=39.74 --set CenterLon=104.99" ||
  e2e_fail "tmux did not start"
e2e_tmux set-option -t e2e status off >/dev/null
e2e_tmux new-window -t e2e -n a "'$E2E_BUILD/kelm' --dir '$E2E_TMP/a' --set LockOn=0"
answer() {  # answer WINDOW PROMPT TEXT: waits for the question, then types the answer
  wait_on "$1" "$2" 10
  if [ -n "$3" ]; then e2e_tmux send-keys -t "e2e:$1" -l "$3"; fi
  e2e_tmux send-keys -t "e2e:$1" Enter
  # The next question replaces this one on the same row.
  local i=0
  while [ "$i" -lt 100 ] && screen_of "$1" | grep -qF -- "$2?"; do sleep 0.05; i=$((i + 1)); done
}
wait_on a "DISPLAYS:" 15
wait_on b "DISPLAYS:" 15

# A bulletin and an announcement from A's message page.
for bulletin in "BLN1|Net tonight at 8 on the repeater" "BLNA|Club meeting on the first Monday"; do
  e2e_tmux send-keys -t e2e:a S
  answer a "To:" "${bulletin%%|*}"
  answer a "Entr MsgText:" "${bulletin#*|}"
done

# The radiogram, with Alt-N.
e2e_tmux send-keys -t e2e:a M-n
answer a "Send NTS traffic to whom" N0BBB
for field in "Number|12" "Precedence|R" "Hndlng|" "Origin-Stn|N0AAA" "Check|" "Place-of-Origin|DENVER CO" \
  "Time|1405Z" "Date|DEC 24"; do
  answer a " ${field%%|*}?" "${field#*|}"
done
for line in "JOHN DOE" "1 MAIN ST" "ANYTOWN CO" ""; do answer a "TO Address (line" "$line"; done
answer a "Phone" ""
for line in "HAPPY BIRTHDAY" "LOVE MOM" ""; do answer a "Enter Text Lines" "$line"; done
answer a "Signature block:" "MOM"
answer a "Received From:" ""
answer a "Received Time and Date:" ""
wait_on a "KELM counts CHECKsum as [ 4]" 10
answer a "KELM counts CHECKsum as" ""

# B shows the form as soon as the signature arrives, with its receipt record.
wait_on b "R A D I O G R A M" 120
wait_on b "HAPPY BIRTHDAY" 5
wait_on b "LOVE MOM" 5
wait_on b "Signature:  MOM" 5
screen_of b | sed -n 5p | grep -q "^ 12 *R .*N0AAA *4 DENVER CO *1405Z DEC 24" ||
  e2e_fail "B's form header: $(screen_of b | sed -n 5p)"
screen_of b | sed -n 21p | grep -q "^ Recvd:  N0AAA " || e2e_fail "B's receipt: $(screen_of b | sed -n 21p)"

# A sees all five parts acknowledged on its message page.
e2e_tmux send-keys -t e2e:a R
for _ in $(seq 300); do
  [ "$(screen_of a | grep -c '^To N0BBB    \*ACK\*')" -ge 5 ] && break
  sleep 0.1
done
[ "$(screen_of a | grep -c '^To N0BBB    \*ACK\*')" -ge 5 ] || {
  screen_of a >&2
  e2e_fail "A's radiogram parts were not all acknowledged"
}

# B's bulletin page.
e2e_tmux send-keys -t e2e:b B
wait_on b "BULLETINS OF GENERAL INTEREST" 5
wait_on b "N0AAA> BLN1 :Net tonight at 8 on the repeater" 5
wait_on b "N0AAA> BLNA :Club meeting on the first Monday" 5

# B asks the channel: XMT, Query, the default radius around its map centre.
sleep 1
e2e_tmux send-keys -t e2e:b X
wait_on b "XMT:" 5
e2e_tmux send-keys -t e2e:b Q
answer b "Enter Query radius in miles" ""
for _ in $(seq 150); do grep -q "N0BBB>[^:]*:?KELM?" "$hub_log" && break; sleep 0.1; done
grep -q "N0BBB>[^:]*:?KELM?" "$hub_log" || e2e_fail "B's query never went on the air"
# The position and the status of A after the query, within 65 s (69 s for the status) plus one
# housekeeping tick (5.5 s). A's status period is past 300 s by now, so a status this soon is the
# answer (its position may still go out sooner on its own short period).
for _ in $(seq 900); do
  awk '/N0BBB>[^:]*:\?KELM\?/ { q = $1 } q && /N0AAA>[^:]*:[!=@\/].*3944.40N/ { p = 1 } q && /N0AAA>[^:]*:>[0-9z]*On the air/ { s = 1 }
       END { exit !(p && s) }' "$hub_log" && break
  sleep 0.1
done
timing=$(awk '
  /N0BBB>[^:]*:\?KELM\?/ && !q { q = $1 }
  q && !p && /N0AAA>[^:]*:[!=@\/].*3944.40N/ { p = $1 - q }
  q && !s && /N0AAA>[^:]*:>[0-9z]*On the air/ { s = $1 - q }
  END { if (p == "" || s == "") exit 1; printf "%.1f %.1f\n", p, s }' "$hub_log") ||
  { tail -n 30 "$hub_log" >&2; e2e_fail "A's answer to the query did not come"; }
read -r pos_delay status_delay <<<"$timing"
# The status is due 4 s after the position, but both go out on housekeeping ticks and a tick
# sends the status before the position: either may come first. The position has no lower bound:
# on its own short period it may go out sooner than the answer would (seen at 3.5 s).
awk -v p="$pos_delay" -v s="$status_delay" 'BEGIN { exit !(p <= 70.5 && s >= 4.5 && s <= 74.5) }' ||
  e2e_fail "A answered after $pos_delay s (position) and $status_delay s (status)"
echo "query answered: position after $pos_delay s, status after $status_delay s; seconds: $SECONDS"

two_stations_quit
echo "1 passed, 0 failed"

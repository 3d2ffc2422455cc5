#!/usr/bin/env bash
# A text TNC that goes away and comes back (the simulated TNC killed and started again on the same
# link, as a TNC unplugged or switched off forgets its settings): the station gives it its whole
# start-up sequence again, and a message sent afterwards goes on the air with the station's call,
# destination and path.
source "$(dirname "$0")/lib.sh"

st="$E2E_TMP/station"
mkdir -p "$st"
awk -v port="$E2E_TMP/tnc" '
  { sub(/\r$/, "") }
  NR == 1 || NR == 2 { printf "%-9s %s\r\n", "N0RPL", substr($0, 11); next }
  NR == 4 { printf "\"%s\",\"TNC\"\r\n", port; next }
  NR == 6 { printf "-1,\"9600\",\"ECHO\"\r\n"; next }
  { printf "%s\r\n", $0 }' "$E2E_SOURCE/tests/data/CFIG821.KEL" >"$st/CFIG821.KEL"

commands="$E2E_TMP/commands.log" frames="$E2E_TMP/frames.log"
SIM=
start_sim() {
  "$E2E_BUILD/tncsim" --link "$E2E_TMP/tnc" --log "$frames" --command-log "$commands" --quiet \
    >>"$E2E_TMP/sim.out" 2>&1 &
  SIM=$!
}
trap '[ -n "$SIM" ] && kill -9 "$SIM" 2>/dev/null; e2e_cleanup' EXIT

# Waits until the operating status line (row 24) ends with TEXT.
wait_state() {
  local i=0
  while [ "$i" -lt 300 ]; do
    case "$(e2e_row 24)" in *"|$1") return 0 ;; esac
    sleep 0.1
    i=$((i + 1))
  done
  e2e_fail "the status line does not end with \"|$1\""
}
# The commands the simulated TNC took from line $1 of its log on, without their times.
commands_from() { tail -n +"$1" "$commands" 2>/dev/null | cut -d' ' -f2-; }
# The start-up sequence: everything up to and including the return to converse mode.
up_to_conv() { sed '/^conv$/q'; }
# Waits until the log holds a whole start-up sequence from line $1 on.
wait_startup_from() {
  local i=0
  while [ "$i" -lt 300 ]; do
    commands_from "$1" | grep -qx conv && return 0
    sleep 0.1
    i=$((i + 1))
  done
  e2e_fail "no start-up sequence in the TNC's command log from line $1"
}

start_sim
e2e_start "'$E2E_BUILD/kelm' --dir '$st'"
e2e_wait_for "DISPLAYS:" 15
wait_state "TNC OK"
wait_startup_from 1
first=$(commands_from 1 | up_to_conv)
echo "$first" | grep -qx "MYCALL N0RPL" || e2e_fail "no MYCALL in the start-up sequence: $first"

# Unplugged: the simulator dies at once, its link left naming its old terminal.
kill -9 "$SIM"
wait "$SIM" 2>/dev/null
SIM=
wait_state "TNC down"
seen=$(($(wc -l <"$commands") + 1))
start_sim
wait_state "TNC OK"
wait_startup_from "$seen"
again=$(commands_from "$seen" | up_to_conv)
[ "$again" = "$first" ] || e2e_fail "after the TNC came back it was sent
$again
instead of the start-up sequence
$first"

e2e_keys S
e2e_wait_for "To:" 5
e2e_keys N0XYZ Enter
e2e_wait_for "Entr MsgText:" 5
e2e_keys "after replug" Enter
for _ in $(seq 600); do
  grep -q ':after replug' "$frames" 2>/dev/null && break
  sleep 0.1
done
sent=$(grep ':after replug' "$frames" | head -1)
case "$sent" in
  "N0RPL>KELMT3,WIDE::N0XYZ    :after replug"*) ;;
  *) e2e_fail "the message went on the air as \"$sent\"" ;;
esac
e2e_quit
echo "1 passed, 0 failed"

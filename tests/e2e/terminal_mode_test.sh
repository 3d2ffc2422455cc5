#!/usr/bin/env bash
# Terminal mode against the simulated TNC, which plays twelve invented stations meanwhile, once on
# a pseudo-terminal and once over TCP: OPERATIONS, COMM, T opens the terminal (KELM suspended), a
# typed command gets the TNC's answer, K goes back to converse mode so the heard packets show on
# the terminal, Alt-X leaves without the closing commands; the station then has every station that
# was heard, the ones shown in the terminal included. Opened again and left with Esc, it sends the
# closing commands.
source "$(dirname "$0")/lib.sh"

e2e_stations "$E2E_TMP/traffic.txt" 12

# scenario NAME PORT: one station on PORT (tncsim already playing there) through the whole run.
scenario() {
  local name=$1 port=$2 st="$E2E_TMP/station-$1"
  e2e_station "$st" "$port"
  e2e_start "'$E2E_BUILD/kelm' --dir '$st'"
  e2e_wait_for "DISPLAYS:" 10

  e2e_keys o
  e2e_wait_for "OPERATIONS:" 5
  e2e_keys c
  e2e_wait_for "GPS, WX, DF or TNC port" 5
  e2e_keys t
  e2e_wait_for "KELM is suspended" 5
  e2e_wait_for "Entering CMD: mode..." 5
  e2e_keys mycall Enter
  e2e_wait_for "MYCALL NOCALL" 10
  e2e_keys k Enter
  e2e_wait_for "KELMT3,WIDE2-1:" 30  # heard packets now reach the terminal
  e2e_keys M-x
  e2e_wait_gone "KELM is suspended" 5
  local after_alt_x
  after_alt_x=$(wc -l < "$E2E_TMP/commands-$name.log")

  # Every station played is in the table once the last line has come.
  e2e_wait_for "Status text of station 12" 40
  e2e_keys p
  e2e_wait_for " POSITIONS " 5
  local i call
  for i in $(seq 1 12); do
    if ((i % 2)); then call=$(printf 'KA0S%02d' "$i"); else call=$(printf 'WB0S%02d' "$i"); fi
    e2e_screen | grep -q "^$call " || e2e_fail "$name: $call was lost"
  done
  grep -q "Echo OFF" "$E2E_TMP/commands-$name.log" && e2e_fail "$name: Alt-X sent the closing commands"

  # Esc closes the terminal with the closing commands: the TNC is back in converse mode.
  e2e_keys o
  e2e_wait_for "OPERATIONS:" 5
  e2e_keys c
  e2e_wait_for "GPS, WX, DF or TNC port" 5
  e2e_keys Enter
  e2e_wait_for "KELM is suspended" 5
  e2e_keys Escape
  e2e_wait_gone "KELM is suspended" 5
  for _ in $(seq 50); do grep -q " CONV$" "$E2E_TMP/commands-$name.log" && break; sleep 0.1; done
  tail -n +"$((after_alt_x + 1))" "$E2E_TMP/commands-$name.log" | awk '{ $1 = ""; print substr($0, 2) }' \
    | grep -v '^\^C$' > "$E2E_TMP/closing-$name.txt"
  local cmd
  for cmd in "FLOW on" "BK off" "Echo ON" "Echo OFF" "FLOW off" "MCON off" "D" "CONV"; do
    grep -qx "$cmd" "$E2E_TMP/closing-$name.txt" || { cat "$E2E_TMP/closing-$name.txt" >&2; e2e_fail "$name: \"$cmd\" was not sent"; }
  done

  e2e_quit
  [ "$E2E_STATUS" = 0 ] || e2e_fail "$name: exit status $E2E_STATUS"
}

# On a pseudo-terminal; the playing starts once the station has surely opened the port.
e2e_tncsim --link "$E2E_TMP/tnc" --play "$E2E_TMP/traffic.txt" --rate 1 --start-delay 5 \
  --command-log "$E2E_TMP/commands-pty.log" --quiet
for _ in $(seq 50); do [ -e "$E2E_TMP/tnc" ] && break; sleep 0.1; done
scenario pty "$E2E_TMP/tnc"
kill "$E2E_SIM_PID" 2>/dev/null; wait "$E2E_SIM_PID" 2>/dev/null

# Over TCP.
e2e_tncsim --no-pty --tcp 0 --play "$E2E_TMP/traffic.txt" --rate 1 --start-delay 5 \
  --command-log "$E2E_TMP/commands-tcp.log" --quiet
for _ in $(seq 50); do grep -q '^tcp:' "$E2E_TMP/tncsim.out" && break; sleep 0.1; done
port=$(grep -m1 '^tcp:' "$E2E_TMP/tncsim.out")
[ -n "$port" ] || e2e_fail "tncsim did not listen on TCP"
scenario tcp "$port"
echo "2 passed, 0 failed"

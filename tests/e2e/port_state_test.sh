#!/usr/bin/env bash
# The state of the TNC port at the end of the operating status line, for every kind of port: a
# device path that does not exist (the question line gives the system's reason, the station runs
# on and opens the device once it is there), a pseudo-terminal whose simulated TNC goes away and
# comes back, a refused TCP port, and a KISS link over TCP and an AGW link whose hub stops and
# starts again. Each
# change is waited for with a generous limit; the time it took is printed.
source "$(dirname "$0")/lib.sh"

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# Waits until the operating status line (row 24) ends with TEXT and prints how long it took.
wait_state() {
  local text=$1 what=$2 start end i=0
  start=$(date +%s.%N)
  while [ "$i" -lt 300 ]; do
    case "$(e2e_row 24)" in *"|$text") break ;; esac
    sleep 0.1
    i=$((i + 1))
  done
  case "$(e2e_row 24)" in *"|$text") ;; *) e2e_fail "the status line does not end with \"|$text\" ($what)" ;; esac
  end=$(date +%s.%N)
  echo "$what: $(python3 -c "print(f'{$end - $start:.1f}')") s"
}

PIDS=()
stop_pids() { for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done; PIDS=(); }
trap 'stop_pids; e2e_cleanup' EXIT

# A device that is not there, then a simulated TNC on a pseudo-terminal at that path, which goes
# away and comes back.
st="$E2E_TMP/st1"
e2e_station "$st" "$E2E_TMP/tnc"
e2e_start "'$E2E_BUILD/kelm' --dir '$st'"
e2e_wait_for "DISPLAYS:" 10
wait_state "TNC down" "missing device shown down"
e2e_wait_for "TNC port $E2E_TMP/tnc: No such file or directory" 5
"$E2E_BUILD/tncsim" --link "$E2E_TMP/tnc" --quiet >"$E2E_TMP/sim1.out" 2>&1 &
PIDS+=($!)
wait_state "TNC OK" "device plugged in shown OK"
stop_pids
wait_state "TNC down" "pty closed shown down"
"$E2E_BUILD/tncsim" --link "$E2E_TMP/tnc" --quiet >"$E2E_TMP/sim2.out" 2>&1 &
PIDS+=($!)
wait_state "TNC OK" "pty back shown OK"
e2e_quit
stop_pids

# A TCP port nobody listens on.
port=$(free_port)
st="$E2E_TMP/st2"
e2e_station "$st"
e2e_start "'$E2E_BUILD/kelm' --dir '$st' --set TncPortOn=1 --set TncPortName=tcp:127.0.0.1:$port"
e2e_wait_for "DISPLAYS:" 10
wait_state "TNC down" "refused TCP port shown down"
e2e_wait_for "TNC port tcp:127.0.0.1:$port: Connection refused" 5
e2e_quit

# A KISS link over TCP whose hub stops and starts again on the same port.
port=$(free_port)
"$E2E_BUILD/kisshub" --port "$port" >"$E2E_TMP/hub1.out" 2>&1 &
PIDS+=($!)
for _ in $(seq 50); do grep -q "$port" "$E2E_TMP/hub1.out" 2>/dev/null && break; sleep 0.1; done
st="$E2E_TMP/st3"
e2e_station "$st"
e2e_start "'$E2E_BUILD/kelm' --dir '$st' --set TncPortOn=1 --set TncPortName=kiss-tcp:127.0.0.1:$port"
e2e_wait_for "DISPLAYS:" 10
wait_state "TNC OK" "KISS link up shown OK"
# The station has finished starting (it takes keys) before the link drops.
e2e_keys p
e2e_wait_for " POSITIONS " 10
e2e_keys Space
e2e_wait_for "Santo Doming" 10
stop_pids
wait_state "TNC down" "KISS link dropped shown down"
e2e_wait_for "TNC port kiss-tcp:127.0.0.1:$port: " 5
"$E2E_BUILD/kisshub" --port "$port" >"$E2E_TMP/hub2.out" 2>&1 &
PIDS+=($!)
wait_state "TNC OK" "KISS link back shown OK"
e2e_quit
stop_pids

# An AGW link whose hub stops and starts again on the same ports.
port=$(free_port)
agw=$(free_port)
"$E2E_BUILD/kisshub" --port "$port" --agw-port "$agw" >"$E2E_TMP/hub3.out" 2>&1 &
PIDS+=($!)
for _ in $(seq 50); do grep -q "AGW listening" "$E2E_TMP/hub3.out" 2>/dev/null && break; sleep 0.1; done
st="$E2E_TMP/st4"
e2e_station "$st"
e2e_start "'$E2E_BUILD/kelm' --dir '$st' --set TncPortOn=1 --set TncPortName=agw:127.0.0.1:$agw"
e2e_wait_for "DISPLAYS:" 10
wait_state "TNC OK" "AGW link up shown OK"
e2e_keys p
e2e_wait_for " POSITIONS " 10
e2e_keys Space
e2e_wait_for "Santo Doming" 10
stop_pids
wait_state "TNC down" "AGW link dropped shown down"
e2e_wait_for "TNC port agw:127.0.0.1:$agw: " 5
"$E2E_BUILD/kisshub" --port "$port" --agw-port "$agw" >"$E2E_TMP/hub4.out" 2>&1 &
PIDS+=($!)
wait_state "TNC OK" "AGW link back shown OK"
e2e_quit
stop_pids
[ "$E2E_STATUS" = 0 ] || e2e_fail "the station ended with status $E2E_STATUS"

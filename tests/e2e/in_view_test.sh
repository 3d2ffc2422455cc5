#!/usr/bin/env bash
# What the operator must know stays in view: a TNC link that drops while the positions page is
# shown (a KISS TNC over TCP whose hub stops, a text TNC on a pseudo-terminal that ends) turns the
# end of row 24 to "TNC down" within a second, the question line says why, and both go back to
# normal when the TNC is there again; a network feed whose server goes away shows its retries on
# the positions page; a damaged backup reloaded at start-up leaves its notice readable on the
# screen after the first redraw, until the operator's next key.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/feed_lib.sh"

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

PIDS=()
stop_pids() { for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done; PIDS=(); }
trap 'stop_pids; feed_cleanup' EXIT

# Waits until row 24 ends with "|TEXT"; prints the seconds since START (date +%s.%N) and fails
# when they are more than LIMIT.
wait_state_within() {
  local text=$1 start=$2 limit=$3 what=$4 i=0 end took
  while [ "$i" -lt 300 ]; do
    case "$(e2e_row 24)" in *"|$text") break ;; esac
    sleep 0.05
    i=$((i + 1))
  done
  case "$(e2e_row 24)" in *"|$text") ;; *) e2e_fail "row 24 does not end with \"|$text\" ($what)" ;; esac
  end=$(date +%s.%N)
  took=$(python3 -c "print(f'{$end - $start:.2f}')")
  echo "$what: $took s"
  python3 -c "import sys; sys.exit(0 if $took <= $limit else 1)" || e2e_fail "$what took $took s (more than $limit s)"
}

# The positions page of a station whose TNC is up.
positions_page() {
  e2e_wait_for "DISPLAYS:" 10
  wait_state_within "TNC OK" "$(date +%s.%N)" 15 "$1 up"
  e2e_keys p
  e2e_wait_for " POSITIONS " 10
  case "$(e2e_row 24)" in *"|TNC OK") ;; *) e2e_fail "the positions page does not show the TNC's state" ;; esac
}

# A KISS TNC over TCP.
port=$(free_port)
"$E2E_BUILD/kisshub" --port "$port" >"$E2E_TMP/hub1.out" 2>&1 &
PIDS+=($!)
for _ in $(seq 50); do grep -q "$port" "$E2E_TMP/hub1.out" 2>/dev/null && break; sleep 0.1; done
st="$E2E_TMP/st1"
e2e_station "$st"
e2e_start "'$E2E_BUILD/kelm' --dir '$st' --set TncPortOn=1 --set TncPortName=kiss-tcp:127.0.0.1:$port"
positions_page "KISS link"
start=$(date +%s.%N)
stop_pids
wait_state_within "TNC down" "$start" 1 "KISS link dropped on the positions page shown down"
e2e_wait_for "TNC port kiss-tcp:127.0.0.1:$port: Closed at the other end" 5
"$E2E_BUILD/kisshub" --port "$port" >"$E2E_TMP/hub2.out" 2>&1 &
PIDS+=($!)
wait_state_within "TNC OK" "$(date +%s.%N)" 5 "KISS link back"
e2e_wait_gone "TNC port kiss-tcp:127.0.0.1:$port:" 2
e2e_quit
stop_pids

# A text TNC on a pseudo-terminal.
st="$E2E_TMP/st2"
e2e_station "$st" "$E2E_TMP/tnc"
"$E2E_BUILD/tncsim" --link "$E2E_TMP/tnc" --quiet >"$E2E_TMP/sim1.out" 2>&1 &
PIDS+=($!)
for _ in $(seq 50); do [ -e "$E2E_TMP/tnc" ] && break; sleep 0.1; done
e2e_start "'$E2E_BUILD/kelm' --dir '$st'"
positions_page "pseudo-terminal TNC"
start=$(date +%s.%N)
stop_pids
wait_state_within "TNC down" "$start" 1 "pseudo-terminal TNC ended on the positions page shown down"
e2e_quit

# A network feed whose server goes away while the positions page is shown: its connections are
# refused from then on, and the page shows the feed waiting to try again.
st="$E2E_TMP/st4"
feed_station "$st"
feed_sim gone --passcode 12345 --keepalive 20
e2e_start "'$E2E_BUILD/kelm' --dir '$st' /N --set FeedServer=$FEED_ADDR --set FeedPasscode=12345"
e2e_wait_for "NET ver-rx" 20
e2e_keys p
e2e_wait_for " POSITIONS " 10
case "$(e2e_row 24)" in *"|NET ver-rx") ;; *) e2e_fail "the positions page does not show the feed's state" ;; esac
start=$(date +%s.%N)
feed_stop
wait_state_within "NET retry" "$start" 1 "feed server gone on the positions page shown retrying"
e2e_quit

# A backup with a damaged line (a bulletin record too long), reloaded at start-up: its notice is on
# the screen together with the map the start-up drew, and the next key takes it away.
st="$E2E_TMP/st3"
e2e_station "$st"
mkdir -p "$st/BAKS"
printf 'p,ST001     @211403z3901.00N/10401.00W-\r\nb,%s\r\n' "$(printf 'C%.0s' $(seq 87))" >"$st/BAKS/BACKUP.BK"
e2e_start "'$E2E_BUILD/kelm' --dir '$st'"
shown=
for _ in $(seq 100); do
  screen=$(e2e_screen)
  case "$screen" in *"Santo Doming"*"BACKUP.BK: 1 damaged line skipped"*) shown=1; break ;; esac
  sleep 0.1
done
[ -n "$shown" ] || e2e_fail "the damaged backup's notice is not on the screen with the map"
e2e_keys Space
e2e_wait_gone "damaged line skipped" 5
e2e_quit
[ "$E2E_STATUS" = 0 ] || e2e_fail "the station ended with status $E2E_STATUS"
echo "1 passed, 0 failed"

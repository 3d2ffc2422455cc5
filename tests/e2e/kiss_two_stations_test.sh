#!/usr/bin/env bash
# Two stations on one virtual radio channel: each runs in its own terminal with a KISS-over-TCP
# TNC port on kisshub. Each sees the other's position on its positions page, and with the hub
# digipeating, each hears its own position come back digipeated.
source "$(dirname "$0")/lib.sh"

"$E2E_BUILD/kisshub" --port 0 --digi N0HUB --delay 0.3 --log "$E2E_TMP/hub.log" > "$E2E_TMP/hub.out" 2>&1 &
hub=$!
trap 'kill $hub 2>/dev/null; e2e_tmux_all kill-server; e2e_cleanup' EXIT
for _ in $(seq 50); do grep -q "listening on" "$E2E_TMP/hub.out" && break; sleep 0.1; done
port=$(sed -n 's/.*listening on .*:\([0-9]*\)$/\1/p' "$E2E_TMP/hub.out")
[ -n "$port" ] || e2e_fail "kisshub did not start"

# station NAME CALL LAT LON: a configured station directory with its own position.
station() {
  mkdir -p "$E2E_TMP/$1"
  sed -e "1s|.*|$(printf '%-9s' "$2") @000000z$3/$4-KISS test station|" -e "2s|^NOCALL   |$(printf '%-9s' "$2")|" \
    "$E2E_SOURCE/tests/data/CFIG821.KEL" > "$E2E_TMP/$1/CFIG821.KEL"
}
station a N0AAA-1 3944.00N 10459.00W
station b N0BBB-2 3950.00N 10510.00W

# Two terminals: one tmux server each, driven by switching the socket the driver uses.
sockA="$E2E_TMP/a.sock" sockB="$E2E_TMP/b.sock"
e2e_tmux_all() { tmux -S "$sockA" "$@" >/dev/null 2>&1; tmux -S "$sockB" "$@" >/dev/null 2>&1; }
use() { E2E_SOCKET=$1; }
for s in a b; do
  sock=$([ $s = a ] && echo "$sockA" || echo "$sockB")
  tmux -S "$sock" -f /dev/null new-session -d -x 80 -y 25 -s e2e \
    "'$E2E_BUILD/kelm' --dir '$E2E_TMP/$s' --set TncPortName=kiss-tcp:127.0.0.1:$port; sleep 600"
  tmux -S "$sock" set-option -t e2e status off >/dev/null
done

# wait_for_regex REGEX SECONDS: as e2e_wait_for, for an extended regular expression.
wait_for_regex() {
  for _ in $(seq $(($2 * 10))); do e2e_screen | grep -qE -- "$1" && return 0; sleep 0.1; done
  e2e_fail "/$1/ did not appear within $2s"
}
# hub_digipeated CALL SECONDS: wait until the hub's log shows CALL's frame sent on by its digipeater.
hub_digipeated() {
  for _ in $(seq $(($2 * 10))); do grep -qE -- "$1>[^ ]*N0HUB\\*" "$E2E_TMP/hub.log" 2>/dev/null && return 0; sleep 0.1; done
  e2e_fail "the hub did not digipeat $1 within $2s"
}
# Each hears its own position back through the hub's digipeater. The status row that shows the last
# line is overwritten by the next packet, so once the hub has digipeated the frame, look for it on the
# view page, which keeps the last lines heard.
hub_digipeated N0AAA-1 60
hub_digipeated N0BBB-2 60
use "$sockA"; e2e_keys v; wait_for_regex "N0AAA-1>[^ ]*N0HUB\\*" 60
use "$sockB"; e2e_keys v; wait_for_regex "N0BBB-2>[^ ]*N0HUB\\*" 60

# Each has the other on its positions page.
use "$sockA"; e2e_keys p; e2e_wait_for "N0BBB-2" 10
use "$sockB"; e2e_keys p; e2e_wait_for "N0AAA-1" 10
echo "1 passed, 0 failed"

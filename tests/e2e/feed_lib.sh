# Functions for the network-feed scenarios: a station placed where the feed traffic plays, and the
# simulated feed server.
#
#   feed_station DIR                a configured station at Denver (own position set, map there)
#   feed_sim NAME ARGS...           start tools/feedsim as NAME (its log is $E2E_TMP/NAME.log, its
#                                   address in FEED_ADDR); stopped at the end
#   feed_stop                       stop the last feed_sim
#   feed_log_wait NAME TEXT [S]     wait until the simulator's log NAME holds TEXT

FEED_PIDS=()
feed_cleanup() {
  for p in "${FEED_PIDS[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  e2e_cleanup
}
trap feed_cleanup EXIT

feed_station() {
  e2e_station "$1"
  sed -i -e '1s|.*|NOCALL    @000000z3944.00N/10459.00W-Feed test station|' -e '7s|.*|39.73,104.98,128|' "$1/CFIG821.KEL"
}

feed_sim() {
  local name=$1
  shift
  "$E2E_BUILD/feedsim" --port 0 --log "$E2E_TMP/$name.log" "$@" >"$E2E_TMP/$name.out" 2>&1 &
  FEED_PIDS+=($!)
  FEED_PID=$!
  local i
  for i in $(seq 100); do
    FEED_ADDR=$(sed -n 's/^feedsim listening on //p' "$E2E_TMP/$name.out")
    [ -n "$FEED_ADDR" ] && return 0
    sleep 0.1
  done
  e2e_fail "feedsim did not start: $(cat "$E2E_TMP/$name.out")"
}

feed_stop() { kill "$FEED_PID" 2>/dev/null || true; wait "$FEED_PID" 2>/dev/null || true; }

feed_log_wait() {
  local name=$1 text=$2 limit=${3:-20} i
  for i in $(seq $((limit * 10))); do
    grep -qF -- "$text" "$E2E_TMP/$name.log" 2>/dev/null && return 0
    sleep 0.1
  done
  e2e_fail "the feed log $name has no \"$text\" within ${limit}s: $(cat "$E2E_TMP/$name.log" 2>/dev/null)"
}

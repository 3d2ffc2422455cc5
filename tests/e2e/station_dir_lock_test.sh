#!/usr/bin/env bash
# One station per station directory: a second station started on a directory a running station
# uses is refused with a message naming the directory and the running station's process id, and
# the first runs on; once the first has been killed (SIGKILL, no clean-up), a new start succeeds.
source "$(dirname "$0")/lib.sh"

st="$E2E_TMP/station"
e2e_station "$st"
e2e_start "'$E2E_BUILD/kelm' --dir '$st'"
e2e_wait_for "DISPLAYS:" 15
first=$(pgrep -f -n "kelm --dir $st") || e2e_fail "no station process"

# The second start needs no terminal to be refused: the directory is checked before the screen.
second=0
"$E2E_BUILD/kelm" --dir "$st" </dev/null >"$E2E_TMP/second.out" 2>"$E2E_TMP/second.err" || second=$?
[ "$second" != 0 ] || e2e_fail "the second station started"
expected="kelm: cannot use $st as the station directory: another station (process $first) is running on it"
grep -qxF "$expected" "$E2E_TMP/second.err" || e2e_fail "the second station said: $(cat "$E2E_TMP/second.err")"

# The first runs on: it still answers keys.
e2e_keys p
e2e_wait_for " POSITIONS " 10
kill -0 "$first" || e2e_fail "the first station ended"

kill -9 "$first"
for _ in $(seq 100); do kill -0 "$first" 2>/dev/null || break; sleep 0.1; done
e2e_start "'$E2E_BUILD/kelm' --dir '$st'"
e2e_wait_for "DISPLAYS:" 15
e2e_quit
echo "1 passed, 0 failed"

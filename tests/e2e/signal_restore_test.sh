#!/usr/bin/env bash
# A station ended by a signal (SIGTERM, SIGHUP, SIGINT, and the others whose default ends a
# process, such as SIGUSR1 and SIGALRM) leaves the terminal as it found it.
source "$(dirname "$0")/lib.sh"

# A configured station (the first start would ask the new-user questions).
mkdir -p "$E2E_TMP/station"
cp "$E2E_SOURCE/tests/data/CFIG821.KEL" "$E2E_TMP/station/"

for sig in TERM HUP INT USR1 USR2 ALRM; do
  e2e_start "stty -g > '$E2E_TMP/stty.before'; '$E2E_BUILD/kelm' --dir '$E2E_TMP/station'; stty -g > '$E2E_TMP/stty.after'"
  e2e_wait_for "DISPLAYS:" 10 || e2e_fail "no main screen (SIG$sig run)"
  pid=$(pgrep -f -n "kelm --dir $E2E_TMP/station") || e2e_fail "no station process"
  kill -s "$sig" "$pid"
  e2e_wait_exit 10
  cmp -s "$E2E_TMP/stty.before" "$E2E_TMP/stty.after" || e2e_fail "terminal modes not restored after SIG$sig"
  [ "$(e2e_tmux display -p -t e2e '#{alternate_on}')" = 0 ] || e2e_fail "still on the alternate screen after SIG$sig"
done
echo "1 passed, 0 failed"

#!/usr/bin/env bash
# A configuration naming a map list the station does not have (and no own position to fall back
# on) ends the program; its reason stays readable in the terminal after it has ended, on standard
# error, with the terminal restored.
source "$(dirname "$0")/lib.sh"

st="$E2E_TMP/station"
mkdir -p "$st"
sed 's/^MAPLIST\.KEL/MAPLIST.ZZZ/' "$E2E_SOURCE/tests/data/CFIG821.KEL" > "$st/CFIG821.KEL"
grep -q '^MAPLIST.ZZZ' "$st/CFIG821.KEL" || e2e_fail "the test configuration names no map list"

e2e_start "'$E2E_BUILD/kelm' --dir '$st' 2> '$E2E_TMP/stderr'; s=\$?; cat '$E2E_TMP/stderr'; (exit \$s)"
e2e_wait_exit 30
[ "$E2E_STATUS" = 1 ] || e2e_fail "exit status $E2E_STATUS"
e2e_wait_for "Can't run without MAPLIST.ZZZ!" 10
grep -qF "Can't run without MAPLIST.ZZZ!" "$E2E_TMP/stderr" || e2e_fail "nothing on standard error"
[ "$(e2e_tmux display -p -t e2e '#{alternate_on}')" = 0 ] || e2e_fail "still on the alternate screen"
echo "1 passed, 0 failed"

#!/usr/bin/env bash
# A wrong map list never ends the station silently. A configuration with a saved view naming a map
# list that does not exist: the station says "FILE NOT FOUND", loads the fallback list (USA) and
# runs with its maps. A list of the operator's own whose maps are all missing: the station ends,
# and standard error (with the terminal restored) names the station directory and the map looked for.
source "$(dirname "$0")/lib.sh"

# A station whose configuration names map list $2, with a saved view around Denver.
make_station() {
  mkdir -p "$1"
  sed -e "s/^MAPLIST\.KEL/MAPLIST.$2/" -e '7s/^0,0,8192/39.7,104.9,64/' \
    "$E2E_SOURCE/tests/data/CFIG821.KEL" >"$1/CFIG821.KEL"
  grep -q "^MAPLIST.$2" "$1/CFIG821.KEL" && grep -q '^39.7,104.9,64' "$1/CFIG821.KEL" ||
    e2e_fail "the test configuration was not changed"
}

st="$E2E_TMP/wrong"
make_station "$st" XYZ
e2e_start "'$E2E_BUILD/kelm' --dir '$st' 2> '$E2E_TMP/wrong.err'"
e2e_wait_for "DISPLAYS:" 15
case "$(e2e_row 23)" in *"|USA"*) ;; *) e2e_fail "the setup status line names another list: $(e2e_row 23)" ;; esac
e2e_wait_for "Denver" 10
e2e_quit
[ "$E2E_STATUS" = 0 ] || e2e_fail "the station ended with status $E2E_STATUS"

st="$E2E_TMP/nomaps"
make_station "$st" OWN
mkdir -p "$st/MAPLISTS"
printf '39.7 own list\r\n104.9\r\n64\r\n0\r\n* BEGIN *\r\nGONE.MAP,39.7,104.9,500\r\nALSO.MAP,39.7,104.9,900\r\n' \
  >"$st/MAPLISTS/MAPLIST.OWN"
e2e_start "'$E2E_BUILD/kelm' --dir '$st' 2> '$E2E_TMP/nomaps.err'; s=\$?; cat '$E2E_TMP/nomaps.err'; (exit \$s)"
e2e_wait_exit 30
[ "$E2E_STATUS" = 1 ] || e2e_fail "exit status $E2E_STATUS"
expected="kelm: Can't find MAPS! none of the 2 maps that $st/MAPLISTS/MAPLIST.OWN lists could be read (looked for $st/MAPS/ALSO.MAP first)"
grep -qxF "$expected" "$E2E_TMP/nomaps.err" || e2e_fail "standard error said: $(cat "$E2E_TMP/nomaps.err")"
e2e_wait_for "Can't find MAPS! none of the 2 maps" 5
[ "$(e2e_tmux display -p -t e2e '#{alternate_on}')" = 0 ] || e2e_fail "still on the alternate screen"
echo "1 passed, 0 failed"

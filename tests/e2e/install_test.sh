#!/usr/bin/env bash
# An installed station needs no build tree: `cmake --install` into a fresh prefix, then the station
# started from there (with no environment pointing back at the build) makes its station directory
# from share/kelm, finds the simulated TNC beside itself in bin/ and shows the demo map and traffic.
source "$(dirname "$0")/lib.sh"

prefix="$E2E_TMP/prefix"
cmake --install "$E2E_BUILD" --prefix "$prefix" > "$E2E_TMP/install.log" 2>&1 || e2e_fail "install failed: $(tail -3 "$E2E_TMP/install.log")"
[ -x "$prefix/bin/kelm" ] || e2e_fail "no bin/kelm in the prefix"
[ -x "$prefix/bin/tncsim" ] || e2e_fail "no bin/tncsim in the prefix"
[ -d "$prefix/share/kelm/SYSTEM" ] || e2e_fail "no share/kelm/SYSTEM in the prefix"
[ -f "$prefix/share/man/man1/kelm.1.gz" ] || e2e_fail "no share/man/man1/kelm.1.gz in the prefix"
"$prefix/bin/kelm" --version | grep -q "^kelm " || e2e_fail "kelm --version did not answer"

st="$E2E_TMP/station"
e2e_start "env -u KELM_DATA_DIR -u KELM_TOOLS_DIR -u KELM_BINARY_DIR '$prefix/bin/kelm' --dir '$st' --demo"
e2e_wait_for "Denver" 20
e2e_wait_for "Pos:" 30
[ -f "$st/SYSTEM/CHARS.SYS" ] || e2e_fail "the station directory was not made from share/kelm"
e2e_quit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
echo "1 passed, 0 failed"

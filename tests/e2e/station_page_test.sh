#!/usr/bin/env bash
# A station's page in a real terminal on the demo channel: Z on the positions list's cursor line
# and Z on the station hooked on the map open its page, and Esc goes back to each.
source "$(dirname "$0")/lib.sh"

st="$E2E_TMP/station"
e2e_start "'$E2E_BUILD/kelm' --dir '$st' --demo"
e2e_wait_for "DISPLAYS:" 15
e2e_wait_for "N0MTN-1" 30  # the demo channel's second station: two are heard

# From the list: the cursor on the second line (the first station heard), Z, Esc.
e2e_keys p
e2e_wait_for " POSITIONS " 5
e2e_keys Down
call=$(e2e_cells 7 1 9 | tr -d ' ')
[ -n "$call" ] || e2e_fail "no station on the second line"
e2e_keys z
e2e_wait_for "Esc: go back" 5
e2e_row 1 | grep -qF " $call " || e2e_fail "the page is not $call's: $(e2e_row 1)"
e2e_wait_for "Last packets heard" 5
e2e_keys Escape
e2e_wait_for " POSITIONS " 5
e2e_wait_gone "Esc: go back" 5

# The map is up: the list's title gone and its bottom row there, the scale line or, just after a
# frame went out, the operating status line drawn over it.
wait_for_map() {
  local i=0
  while [ "$i" -lt 100 ]; do
    if ! e2e_screen | grep -qF " POSITIONS " && e2e_row 24 | grep -qE "Statute Mi|^ (XMT|xmt) \|"; then return 0; fi
    sleep 0.1
    i=$((i + 1))
  done
  e2e_fail "the map did not come back within 10 s"
}

# From the map: the own station hooked (the cursor stands on it), Z, Esc: hooked still.
e2e_keys Space
wait_for_map
e2e_keys Enter
e2e_wait_for " Hooked N0DEMO" 5
e2e_keys z
e2e_wait_for "Esc: go back" 5
e2e_row 1 | grep -q "N0DEMO" || e2e_fail "the page is not N0DEMO's: $(e2e_row 1)"
e2e_keys Escape
wait_for_map
e2e_wait_for " Hooked N0DEMO" 5

e2e_quit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
echo "1 passed, 0 failed"

#!/usr/bin/env bash
# The help pages in a real terminal: ? opens the help menu, NEWuser shows the key summary a page at
# a time (PgDn the next page, Q back), F1 and Help show the help text, and
# U shows the path help before the path question.
source "$(dirname "$0")/lib.sh"

st="$E2E_TMP/station"
e2e_station "$st"
e2e_start "'$E2E_BUILD/kelm' --dir '$st'"
e2e_wait_for "DISPLAYS:" 10

e2e_keys '?'
e2e_wait_for "HELPs:  About, Digi, Files, Help, Maps, NEWuser, Symbols" 5
e2e_keys n
e2e_wait_for "KELM KEY SUMMARY" 5
e2e_wait_for "Use Down arrow key and PgDN to scroll.  Q to QUIT." 5
e2e_screen | grep -q "Ctrl-PgUp" && e2e_fail "the second page showed before PgDn"
e2e_keys NPage
e2e_wait_for "Ctrl-PgUp" 5
e2e_keys q
e2e_wait_gone "Q to QUIT." 5

e2e_keys F1
e2e_wait_for "HELPs:" 5
e2e_keys h
e2e_wait_for "KELM HELP" 5
e2e_keys q
e2e_wait_gone "Q to QUIT." 5

e2e_keys u
e2e_wait_for "DIGIPEATER PATHS" 5
e2e_keys q
e2e_wait_for "Enter a new path, or NONE" 5
e2e_keys Enter
e2e_wait_gone "Enter a new path, or NONE" 5

e2e_quit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
echo "1 passed, 0 failed"

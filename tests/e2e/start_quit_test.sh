#!/usr/bin/env bash
# The station starts in a real terminal: the main screen with its two status lines and the prompt
# line; Q then Esc ends it, and the terminal is back as it was (modes, main screen, cursor).
source "$(dirname "$0")/lib.sh"

# A configured station (the first start would ask the new-user questions).
mkdir -p "$E2E_TMP/station"
cp "$E2E_SOURCE/tests/data/CFIG821.KEL" "$E2E_TMP/station/"

st="$E2E_TMP/station"
e2e_start "stty -g > '$E2E_TMP/stty.before'; '$E2E_BUILD/kelm' --dir '$st'; s=\$?; stty -g > '$E2E_TMP/stty.after'; (exit \$s)"
e2e_wait_for "DISPLAYS:" 10
e2e_wait_for " xmt " 5
[ -d "$st/SYSTEM" ] || e2e_fail "the station directory was not made from the shipped data"
row23=$(e2e_row 23)
case "$row23" in *"|MYA RELAY"*) ;; *) e2e_fail "setup status line missing: $row23" ;; esac
[ "$(e2e_tmux display -p -t e2e '#{alternate_on}')" = 1 ] || e2e_fail "the station should draw on the alternate screen"

e2e_quit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
cmp -s "$E2E_TMP/stty.before" "$E2E_TMP/stty.after" || e2e_fail "terminal modes not restored"
[ "$(e2e_tmux display -p -t e2e '#{alternate_on}')" = 0 ] || e2e_fail "still on the alternate screen"
[ "$(e2e_tmux display -p -t e2e '#{cursor_flag}')" = 1 ] || e2e_fail "cursor left hidden"
echo "1 passed, 0 failed"

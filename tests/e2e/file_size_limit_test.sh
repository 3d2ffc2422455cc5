#!/usr/bin/env bash
# A file-size limit never leaves the terminal broken: under `prlimit --fsize=30000` the backup of
# 300 stations cannot be written; Q then X says "Backup NOT saved (file size limit)", leaves no
# temporary file behind and the station runs on, and it then ends with the terminal as it was. A
# temporary that a station killed while saving left behind is removed at the next start.
source "$(dirname "$0")/lib.sh"

st="$E2E_TMP/station"
e2e_station "$st"
mkdir -p "$st/BAKS"
# A backup the first start reloads, larger than the limit when it is written again.
{
  printf 'c, 39.7 , 104.9 , 64 \r\n'
  for i in $(seq 1 300); do printf 'l,K%04d     211400 >status text of station %d\r\n' "$i" "$i"; done
  for i in $(seq 1 300); do
    printf 'p,K%04d     @211400z39%02d.%02dN/104%02d.%02dW-Station %d with a comment\r\n' \
      "$i" $((i % 60)) $((i % 100)) $((i % 60)) $((i * 7 % 100)) "$i"
  done
} >"$st/BAKS/BACKUP.BK"
cp "$st/BAKS/BACKUP.BK" "$E2E_TMP/before"
[ "$(stat -c %s "$E2E_TMP/before")" -gt 30000 ] || e2e_fail "the test backup is not larger than the limit"

e2e_start "stty -g > '$E2E_TMP/stty.before'; prlimit --fsize=30000 '$E2E_BUILD/kelm' --dir '$st'; echo \$? > '$E2E_TMP/kelm.status'; stty -g > '$E2E_TMP/stty.after'"
e2e_wait_for "DISPLAYS:" 15
e2e_keys q
e2e_wait_for "Quit with changes" 5
e2e_keys X
e2e_wait_for "Backup NOT saved: the station runs on" 15
e2e_wait_for "Backup NOT saved (file size limit)" 5
ls "$st/BAKS" | grep -q '\.tmp' && e2e_fail "a temporary was left: $(ls "$st/BAKS")"
cmp -s "$E2E_TMP/before" "$st/BAKS/BACKUP.BK" || e2e_fail "the old backup was changed"
e2e_quit
[ "$(cat "$E2E_TMP/kelm.status")" = 0 ] || e2e_fail "the station ended with status $(cat "$E2E_TMP/kelm.status")"
cmp -s "$E2E_TMP/stty.before" "$E2E_TMP/stty.after" || e2e_fail "terminal modes not restored"
[ "$(e2e_tmux display -p -t e2e '#{alternate_on}')" = 0 ] || e2e_fail "still on the alternate screen"

# A save cut short by a kill: its temporary (named for a process no longer running) goes at start.
sh -c 'exit 0' &
dead=$!
wait "$dead"
head -c 30000 "$E2E_TMP/before" >"$st/BAKS/BACKUP.BK.tmp$dead"
e2e_start "'$E2E_BUILD/kelm' --dir '$st'"
e2e_wait_for "DISPLAYS:" 15
[ -e "$st/BAKS/BACKUP.BK.tmp$dead" ] && e2e_fail "the stale temporary is still there after a start"
e2e_quit
echo "1 passed, 0 failed"

#!/usr/bin/env bash
# A station killed at random moments while it saves its backup over and over never leaves a
# damaged backup behind: after each of 60 kills (SIGKILL, no chance to clean up) BACKUP.BK is the
# complete file of the last save, byte for byte, and at the end the station loads it and lists
# every station. The count of kills that landed inside a write (a temporary file left behind) is
# printed for the record.
source "$(dirname "$0")/lib.sh"

st="$E2E_TMP/station"
e2e_station "$st"
mkdir -p "$st/BAKS"
# A full table to save: 300 stations with status lines, as a backup the first start reloads.
{
  printf 'c, 39.7 , 104.9 , 64 \r\n'
  for i in $(seq 1 300); do printf 'l,K%04d     211400 >status text of station %d\r\n' "$i" "$i"; done
  for i in $(seq 1 300); do printf 'd,*K%04d>APK001,WIDE1-1\r\n' "$i"; done
  for i in $(seq 1 300); do
    printf 'p,K%04d     @211400z39%02d.%02dN/104%02d.%02dW-Station %d with a comment\r\n' \
      "$i" $((i % 60)) $((i % 100)) $((i % 60)) $((i * 7 % 100)) "$i"
  done
} >"$st/BAKS/BACKUP.BK"
backup="$st/BAKS/BACKUP.BK"

# Saves BACKUP.BK through the FILE menu `n` times in a row (typed ahead; the station works them off).
saves() {
  local n=$1 k keys=()
  for ((k = 0; k < n; k++)); do keys+=(f s b a c k u p Enter); done
  e2e_keys "${keys[@]}"
}

# The reference: the file as the station itself writes it for this state.
e2e_start "echo \$\$ > '$E2E_TMP/pid'; exec '$E2E_BUILD/kelm' --dir '$st'"
e2e_wait_for "DISPLAYS:" 10
saves 1
for _ in $(seq 100); do grep -q '^n,' "$backup" && break; sleep 0.1; done
e2e_keys q
e2e_wait_for "Quit with changes" 5
e2e_keys Escape
for _ in $(seq 100); do kill -0 "$(cat "$E2E_TMP/pid")" 2>/dev/null || break; sleep 0.1; done
cp "$backup" "$E2E_TMP/reference"
[ "$(grep -c '^p,' "$E2E_TMP/reference")" = 300 ] || e2e_fail "the reference backup lacks stations"

kills=60 inside=0
for ((run = 1; run <= kills; run++)); do
  e2e_start "echo \$\$ > '$E2E_TMP/pid'; exec '$E2E_BUILD/kelm' --dir '$st'"
  e2e_wait_for "DISPLAYS:" 10
  pid=$(cat "$E2E_TMP/pid")
  saves 40
  # A random moment within the run of saves.
  sleep "0.$(printf '%03d' $((RANDOM % 400 + 20)))"
  kill -KILL "$pid"
  # Gone (or a zombie its parent has not reaped yet: dead all the same).
  for _ in $(seq 100); do case "$(ps -o stat= -p "$pid" 2>/dev/null)" in "" | Z*) break ;; esac; sleep 0.02; done
  if ls "$st/BAKS/" | grep -q '\.tmp[0-9]'; then inside=$((inside + 1)); fi
  cmp -s "$backup" "$E2E_TMP/reference" || e2e_fail "after kill $run the backup is not the complete file"
done
echo "kills: $kills, inside a write: $inside"

# The station loads the backup the last kill left: every station is listed.
e2e_start "'$E2E_BUILD/kelm' --dir '$st'"
e2e_wait_for "DISPLAYS:" 10
e2e_keys p
e2e_wait_for " POSITIONS " 5
e2e_wait_for "Pg 1 of 19" 5
e2e_quit
[ -z "$(ls "$st/BAKS/" | grep '\.tmp[0-9]' || true)" ] || [ "$inside" -gt 0 ] || e2e_fail "a temporary file appeared from nowhere"
echo "1 passed, 0 failed"

#!/usr/bin/env bash
# First start on an empty station directory: the new-user questions are asked; the answers (a
# call sign, a TNC port naming the simulated TNC, VHF, the plain TNC type) give a station that
# initialises the TNC with that call. Alt-S then S saves the configuration, and the next start
# reads it and asks nothing.
source "$(dirname "$0")/lib.sh"

st="$E2E_TMP/station"
tnc="$E2E_TMP/tnc"
# The TNC plays one line naming its own MYCALL a few seconds in, so the screen shows which call
# the station gave it.
printf 'W1AW>KELMT3,WIDE1-1:>heard by {MYCALL} at {HMS}\n' > "$E2E_TMP/traffic.txt"
"$E2E_BUILD/tncsim" --link "$tnc" --play "$E2E_TMP/traffic.txt" --start-delay 4 --rate 1 --loop --quiet \
  > "$E2E_TMP/tncsim.out" 2>&1 &
sim=$!
trap 'kill $sim 2>/dev/null; e2e_cleanup' EXIT
for _ in $(seq 50); do [ -e "$tnc" ] && break; sleep 0.1; done
[ -e "$tnc" ] || e2e_fail "tncsim did not start"

e2e_start "'$E2E_BUILD/kelm' --dir '$st'"
answer() {  # answer PROMPT TEXT: wait for the question, type the answer and Enter
  e2e_wait_for "$1" 10
  [ -n "$2" ] && e2e_keys -l "$2"
  e2e_keys Enter
  e2e_wait_gone "$1" 5
}
answer "Radio CALLSIGN" "n0new-4"
answer "Kind of TNC" ""
answer "Enter TNC COM port" "$tnc"
answer "TNC baud rate" ""
answer "Band HF or VHF" "v"
answer "Type of TNC" "o"
answer "Dual band KAM" ""
answer "PC clock in (Z)ulu" ""
answer "Time Zone" ""
answer "Will your other COMM port be used" ""
e2e_wait_for "heard by N0NEW-4" 20

# Alt-S, then S saves (the extension question takes the default).
e2e_keys M-s
e2e_wait_for "SETUP" 5
e2e_keys s
e2e_wait_for "CFIGfile extension" 5
e2e_keys Enter
for _ in $(seq 50); do [ -s "$st/CFIG821.KEL" ] && break; sleep 0.1; done
[ -s "$st/CFIG821.KEL" ] || e2e_fail "the configuration was not saved"
grep -q "N0NEW-4" "$st/CFIG821.KEL" || e2e_fail "the saved configuration lacks the call"

e2e_quit

# The second start reads the file: no questions, the same call on the TNC.
e2e_start "'$E2E_BUILD/kelm' --dir '$st'"
e2e_wait_for "MYA RELAY" 10
e2e_screen | grep -qF "Radio CALLSIGN" && e2e_fail "the second start asked the new-user questions"
e2e_wait_for "heard by N0NEW-4" 20
e2e_quit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
echo "1 passed, 0 failed"

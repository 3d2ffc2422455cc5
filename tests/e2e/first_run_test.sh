#!/usr/bin/env bash
# A first run on a fresh station directory with the TNC port given on the command line: the
# new-user question offers that port and Enter takes it; the own position entered with INPUT,
# MYdata, Posit moves the map there; Q then X saves it. The next start, without --set, talks to
# the same TNC port, shows the same own position and opens the map on it.
source "$(dirname "$0")/lib.sh"

st="$E2E_TMP/station"
tnc="$E2E_TMP/tnc"
# The TNC plays one line naming its own MYCALL, so the screen shows which call the station gave it.
printf 'W1AW>KELMT3,WIDE1-1:>heard by {MYCALL} at {HMS}\n' > "$E2E_TMP/traffic.txt"
e2e_tncsim --link "$tnc" --play "$E2E_TMP/traffic.txt" --start-delay 2 --rate 1 --loop --quiet
for _ in $(seq 50); do [ -e "$tnc" ] && break; sleep 0.1; done
[ -e "$tnc" ] || e2e_fail "tncsim did not start"

answer() {  # answer PROMPT TEXT: wait for the question, type the answer and Enter
  e2e_wait_for "$1" 10
  [ -n "$2" ] && e2e_keys -l "$2"
  e2e_keys Enter
  e2e_wait_gone "$1" 5
}

e2e_start "'$E2E_BUILD/kelm' --dir '$st' --set 'TncPortName=$tnc'"
answer "Radio CALLSIGN" "n0frst"
answer "Kind of TNC: T, K, N, A or F [T]" ""
e2e_wait_for "Enter TNC COM port (1,2,3,4 or None) [$tnc]" 10
answer "Enter TNC COM port" ""
answer "TNC baud rate" ""
answer "Band HF or VHF" ""
answer "Type of TNC" ""
answer "Dual band KAM" ""
answer "PC clock in (Z)ulu" ""
answer "Time Zone" ""
answer "Will your other COMM port be used" ""
e2e_wait_for "heard by N0FRST" 20
grep -qF "\"$tnc\"" "$st/CFIG821.KEL" || e2e_fail "the first configuration lacks the port given with --set"

# INPUT, MYdata, Posit: the position, then the editor's questions at their defaults.
e2e_keys i
e2e_wait_for "INPUT:" 5
e2e_keys m
e2e_wait_for "INPUT MY:" 5
e2e_keys p
answer "Latitude [" "3944.00N"
answer "Longitude [" "10459.00W"
answer "Enter first letter of Symbol name" ""
answer "Enter new COURSE" ""
answer "Enter new SPEED" ""
answer "Enter new/modified  comments" ""
answer "Enter DAY-TIME" ""
answer "New position report correct and accurate" "y"
# The map moved to the own position: its centre (the cursor's read-out) is there.
for _ in $(seq 100); do [ "$(e2e_cells 2 3 8)" = "3944.00N" ] && break; sleep 0.1; done
[ "$(e2e_cells 2 3 8)" = "3944.00N" ] || e2e_fail "the map did not move to the own position"
[ "$(e2e_cells 3 2 9)" = "10459.00W" ] || e2e_fail "the map is not centred on the own position"

e2e_keys q
e2e_wait_for "Quit with changes" 5
e2e_keys x
e2e_wait_exit 15
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
head -1 "$st/CFIG821.KEL" | grep -qF "3944.00N/10459.00W" || e2e_fail "Q then X did not save the own position"

# The next start, without --set: the same TNC, the same own position, the map on it.
e2e_start "'$E2E_BUILD/kelm' --dir '$st'"
e2e_wait_for "heard by N0FRST" 20
e2e_screen | grep -qF "Radio CALLSIGN" && e2e_fail "the second start asked the new-user questions"
e2e_wait_for "TNC OK" 10
[ "$(e2e_cells 2 3 8)" = "3944.00N" ] || e2e_fail "the map does not open on the own position"
[ "$(e2e_cells 3 2 9)" = "10459.00W" ] || e2e_fail "the map does not open on the own position"
e2e_keys p
e2e_wait_for "3944.00N/10459.00W" 5
e2e_quit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
echo "1 passed, 0 failed"

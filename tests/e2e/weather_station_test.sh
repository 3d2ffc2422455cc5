#!/usr/bin/env bash
# The own weather station in a real terminal: the simulated weather station (wxsim, Ultimeter
# records with noise and a partial record now and then) on the aux port, the simulated TNC on the
# TNC port. The own row gets the weather; the own position report on the simulated TNC's frame
# log carries the weather symbol and fields with the station's source tag; a weather station heard
# on the air is read out in words with N.
source "$(dirname "$0")/lib.sh"

st="$E2E_TMP/station"
frames="$E2E_TMP/frames.log"
traffic="$E2E_TMP/traffic.txt"
echo "KB1WX>KELMT3,WIDE2-1:@{DHM}z3945.00N/10458.00W_180/007g015t045r012p030h60b10150" >"$traffic"

e2e_tncsim --link "$E2E_TMP/tnc" --log "$frames" --play "$traffic" --start-delay 8 --rate 0.2 --loop --quiet
"$E2E_BUILD/wxsim" --kind ultimeter --link "$E2E_TMP/wx" --period 1 --temp 68 --wind 10 --dir 220 \
  --noise --partial >"$E2E_TMP/wxsim.out" 2>&1 &
wx_pid=$!
trap 'kill $wx_pid 2>/dev/null; wait $wx_pid 2>/dev/null; e2e_cleanup' EXIT
for _ in $(seq 50); do [ -e "$E2E_TMP/tnc" ] && [ -e "$E2E_TMP/wx" ] && break; sleep 0.1; done
[ -e "$E2E_TMP/wx" ] || e2e_fail "wxsim did not start"

# A fixed station with a known position; the weather station on the aux port.
e2e_station "$st" "$E2E_TMP/tnc"
sed -i '1s|0000.00N/00000.00W/Test station|3944.00N/10459.00W_Test station|' "$st/CFIG821.KEL"
e2e_start "'$E2E_BUILD/kelm' --dir '$st' --set AuxPortName='$E2E_TMP/wx' --set AuxBaud=9600 \
  --set WxStationKind=-1 --set RainGaugeUnits=100 --set AuxRefreshSecs=5 --set AuxTransmitSecs=20"

# The own weather read from the aux port, shown in words on the status row.
e2e_wait_for "NOCALL   219:0" 30

# The own report on the air: time-stamped, the weather symbol, the fields and the source tag.
for _ in $(seq 600); do grep -q 'NOCALL>.*:@[0-9]\{6\}z3944.00N/10459.00W_219/0[0-9][0-9]g[0-9]\{3\}t068r000p000\.\.\.\.h50b10132dU2k' "$frames" 2>/dev/null && break; sleep 0.1; done
grep -q 'NOCALL>.*:@[0-9]\{6\}z3944.00N/10459.00W_219/0[0-9][0-9]g[0-9]\{3\}t068r000p000\.\.\.\.h50b10132dU2k' "$frames" ||
  { cat "$frames" >&2; e2e_fail "no own weather report on the frame log"; }

# N: the weather station heard, read out in words (N is pressed again until the station has been
# heard; a press with no weather station left starts again from the top).
found=
for _ in $(seq 30); do
  e2e_keys n
  for _ in $(seq 10); do
    if e2e_screen | grep -qF 'KB1WX    180:007g015mph 045'; then found=1; break; fi
    sleep 0.1
  done
  [ -n "$found" ] && break
done
[ -n "$found" ] || e2e_fail "N did not read out the weather station"
e2e_wait_for 'R00.12" 1015.0' 5

e2e_quit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
echo "1 passed, 0 failed"

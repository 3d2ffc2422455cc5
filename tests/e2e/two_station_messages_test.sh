#!/usr/bin/env bash
# Two stations on one simulated channel (kisshub over KISS-TCP, losing about every second frame):
# station A sends three numbered messages to station B with S; B shows them on its message page
# and acknowledges each; A marks each line "*ACK* " and sends the next one only after the previous
# one was acknowledged; every message reaches B once and in order despite the losses.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/two_stations_lib.sh"
hub_start --drop 0.5 --seed 7

two_station_dir "$E2E_TMP/a" N0AAA "kiss-tcp:$hub"
two_station_dir "$E2E_TMP/b" N0BBB "kiss-tcp:$hub"
two_station_start

# A composes three messages to B; Enter at "To:" keeps the addressee for the second and third.
send() {  # send TO TEXT
  send_message a "$1" "$2"
  wait_on a "N0BBB    " 5
  sleep 0.5
}
# An acknowledged line shows "*ACK* " over its first five text columns: "Test one" becomes
# "*ACK* one".
send N0BBB "Test one"
send "" "Test two"
send "" "Test three"

# All three acknowledged on A, all three shown on B.
for word in one two three; do
  wait_on a "To N0BBB    *ACK* $word" 240
done
for word in one two three; do
  wait_on b "Fm N0AAA    :Test $word" 5
done

# B's page holds each message once, in the order sent.
order=$(screen_of b | sed -n 's/^Fm N0AAA    :Test \([a-z]*\) .*/\1/p' | tr '\n' ' ')
[ "$order" = "one two three " ] || e2e_fail "B's message page shows: $order"

# On the air (the hub's log): A's first transmission of each message comes after B's
# acknowledgement of the previous one got through to A.
# Each log line starts with the time; a frame is "cN pP FROM>TO,PATH:payload", a loss "lost for cN".
client_of() { grep -m1 "^[0-9.]* c[0-9]* p[0-9]* $1[->]" "$hub_log" | sed 's/^[0-9.]* c\([0-9]*\) .*/\1/'; }
a_id=$(client_of N0AAA)
b_id=$(client_of N0BBB)
awk -v a="$a_id" -v b="$b_id" '
  { sub(/^[0-9.]+ /, "") }
  pend && $0 !~ /^lost for/ { if (!(num in got)) got[num] = at; pend = 0 }
  pend && $0 == "lost for c" a { pend = 0 }
  $0 ~ "^c" a " " && /:N0BBB    :Test one/ && !f1 { f1 = NR }
  $0 ~ "^c" a " " && /:N0BBB    :Test two/ && !f2 { f2 = NR }
  $0 ~ "^c" a " " && /:N0BBB    :Test three/ && !f3 { f3 = NR }
  $0 ~ "^c" b " " && /:N0AAA    :ack[0-9]+$/ { pend = 1; at = NR; num = substr($0, length($0)) }
  END {
    if (pend && !(num in got)) got[num] = at
    if (!f1 || !f2 || !f3) { print "a message never went on the air"; exit 1 }
    if (!("0" in got) || got["0"] > f2) { print "the second message went out before the first was acknowledged"; exit 1 }
    if (!("1" in got) || got["1"] > f3) { print "the third message went out before the second was acknowledged"; exit 1 }
  }' "$hub_log" || e2e_fail "the order on the air is wrong (A is c$a_id, B is c$b_id in $hub_log)"
grep -q " lost for c" "$hub_log" || e2e_fail "the hub lost no frame"
sends() { grep -c ":N0BBB    :Test $1 " "$hub_log"; }
echo "frames on the air: $(grep -c ' c[0-9]* p[0-9]* ' "$hub_log"), deliveries lost: $(grep -c ' lost for c' "$hub_log"),"\
  "sends of each message: $(sends one) $(sends two) $(sends three), seconds: $SECONDS"

two_stations_quit
echo "1 passed, 0 failed"

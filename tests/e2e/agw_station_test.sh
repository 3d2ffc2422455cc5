#!/usr/bin/env bash
# A station on AGW and one on KISS over TCP, both on kisshub (which serves the two interfaces on
# one virtual channel): A, on the hub's AGW port, sends B a message with S; B shows it on its
# message page and acknowledges it; A marks the line "*ACK* ". The hub's log shows A's AGW
# connection registering A's call.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/two_stations_lib.sh"
hub_start --agw-port 0

two_station_dir "$E2E_TMP/a" N0AAA "agw:$agw"
two_station_dir "$E2E_TMP/b" N0BBB "kiss-tcp:$hub"
two_station_start
wait_on a "TNC OK" 15

send_message a N0BBB "Over AGW"
wait_on a "To N0BBB    *ACK* AGW" 120
wait_on b "Fm N0AAA    :Over AGW" 5
grep -q "registered N0AAA" "$hub_log" || e2e_fail "the AGW station did not register its call"
grep -q "(AGW)" "$hub_log" || e2e_fail "the hub saw no AGW client"

two_stations_quit
echo "1 passed, 0 failed"

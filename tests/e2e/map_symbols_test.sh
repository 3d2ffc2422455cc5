#!/usr/bin/env bash
# Heard stations on the map in a real terminal: a first start with the demo channel (the simulated
# TNC playing the demo traffic) shows the map of the demo area with its place names and, within
# 20 s, the stations heard, each as its symbol with its name three columns to its right; after a
# zoom the stations are plotted again at the new range.
source "$(dirname "$0")/lib.sh"

st="$E2E_TMP/station"
mkdir -p "$st"

# True when `name` stands on the screen with `symbol` three columns left of it (bash counts
# characters in the UTF-8 locale lib.sh sets).
symbol_and_name() {
  local symbol=$1 name=$2 r line before
  for r in $(seq 2 22); do
    line=$(e2e_row "$r")
    case "$line" in *"$name"*) ;; *) continue ;; esac
    before=${line%%"$name"*}
    [ "${#before}" -ge 3 ] && [ "${before: -3}" = "$symbol  " ] && return 0
  done
  return 1
}
wait_symbol_and_name() {
  local i=0
  while [ "$i" -lt $(($3 * 10)) ]; do
    symbol_and_name "$1" "$2" && return 0
    sleep 0.1
    i=$((i + 1))
  done
  e2e_fail "\"$1\" with \"$2\" beside it did not appear within $3 s"
}

e2e_start "'$E2E_BUILD/kelm' --dir '$st' --demo"
start=$(date +%s)
e2e_wait_for "Nmile 128" 15
e2e_wait_for "Denver" 5
e2e_wait_for "COLORADO" 5

# The first stations of the demo traffic: a fixed station ("-") and a digipeater ("#").
wait_symbol_and_name "-" "KF0XQV-2" 20
wait_symbol_and_name "#" "N0MTN-1" 20
elapsed=$(($(date +%s) - start))
[ "$elapsed" -le 20 ] || e2e_fail "the stations took $elapsed s"

# Zoom in: the map is redrawn at range 64 and the stations are plotted again.
e2e_keys NPage
e2e_wait_for "Nmile  64" 5
e2e_wait_for "Boulder" 5
wait_symbol_and_name "-" "KF0XQV-2" 5
e2e_wait_for "N0DEMO" 5

e2e_quit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
echo "1 passed, 0 failed"

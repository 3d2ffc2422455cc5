#!/usr/bin/env bash
# Mouse clicks on the positions page, written to the pane as the terminal's mouse reports: a click
# on each line of the list opens the station commands of the station on that line (and shows that
# line as the cursor line), never the line below it.
source "$(dirname "$0")/lib.sh"

st="$E2E_TMP/station"
e2e_stations "$E2E_TMP/traffic.txt" 10
e2e_tncsim --link "$E2E_TMP/tnc" --play "$E2E_TMP/traffic.txt" --rate 50 --start-delay 8 --quiet
for _ in $(seq 50); do [ -e "$E2E_TMP/tnc" ] && break; sleep 0.1; done
e2e_station "$st" "$E2E_TMP/tnc"
# Transmission off: the reminder that no digipeat was heard would write over a menu's line.
e2e_start "'$E2E_BUILD/kelm' --dir '$st' --set TransmitOn=0"
e2e_wait_for "DISPLAYS:" 10
e2e_wait_for "Status text of station 10" 20

# A left click at column COL, row ROW (counted from 1), in the SGR form: press, then release.
click() {
  local seq
  seq=$(printf '\033[<0;%d;%dM\033[<0;%d;%dm' "$1" "$2" "$1" "$2")
  e2e_keys -H $(printf '%s' "$seq" | od -An -tx1)
}

e2e_keys p
e2e_wait_for " POSITIONS " 5
e2e_wait_for "WB0S10" 5
# Rows 6 to 16: the own station, then stations 1 to 10 in the order heard.
for row in $(seq 6 16); do
  call=$(e2e_cells "$row" 1 9 | sed 's/ *$//')
  [ -n "$call" ] || e2e_fail "no station on row $row"
  sleep 0.3  # clicks closer than 0.2 s are one click (a double click): this one comes later
  click 5 "$row"
  e2e_wait_for "CMDS:  Alarm, Delete" 5
  e2e_wait_for " Cursr@ $call" 5
  case "$(e2e_tmux capture-pane -e -p -t e2e | sed -n "${row}p")" in
    $'\e[7m'*) ;;
    *) e2e_fail "row $row is not the cursor line after the click" ;;
  esac
  e2e_keys Escape
  e2e_wait_gone "CMDS:" 5
done

e2e_quit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"

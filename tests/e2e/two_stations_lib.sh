# Two stations side by side, for the scenarios where one talks to the other through kisshub:
#   hub_start [KISSHUB-ARGS]         kisshub on a free port, its frame log in $hub_log, stopped at
#                                    the end; sets hub (its KISS-TCP address) and, with --agw-port,
#                                    agw (its AGW address)
#   two_station_dir DIR CALL PORT    a station directory with call CALL on TNC port PORT (retries are
#                                    held at most 10 s apart)
#   two_station_start [A-ARGS]       one tmux server with a window per station, "a" and "b" (their
#                                    directories $E2E_TMP/a and $E2E_TMP/b; A-ARGS are more options
#                                    for station a), both waited for until their map is up
#   screen_of WINDOW                 the screen of a station's window
#   wait_on WINDOW TEXT SECONDS      waits for TEXT on that screen, else fails showing it
#   send_message WINDOW TO TEXT      a message composed with S on that station (TO empty: Enter
#                                    keeps the last addressee)
#   two_stations_quit                both stations left by q, then Esc at the quit question
# Sourced after lib.sh.

hub_start() {
  hub_log="$E2E_TMP/hub.log"
  "$E2E_BUILD/kisshub" --port 0 --log "$hub_log" "$@" >"$E2E_TMP/hub.out" 2>&1 &
  hub_pid=$!
  trap 'kill $hub_pid 2>/dev/null; e2e_cleanup' EXIT
  local ready=listening with_agw=""
  case " $* " in *" --agw-port "*) ready="AGW listening" with_agw=1 ;; esac
  for _ in $(seq 50); do grep -q "$ready" "$E2E_TMP/hub.out" && break; sleep 0.1; done
  hub=$(sed -n 's/^kisshub listening on //p' "$E2E_TMP/hub.out")
  agw=$(sed -n 's/^kisshub AGW listening on //p' "$E2E_TMP/hub.out")
  [ -n "$hub" ] || e2e_fail "kisshub did not start"
  [ -z "$with_agw" ] || [ -n "$agw" ] || e2e_fail "kisshub's AGW service did not start"
}

two_station_dir() {
  local dir=$1 call=$2 port=$3
  mkdir -p "$dir"
  awk -v call="$call" -v port="$port" '
    { sub(/\r$/, "") }
    NR == 1 { printf "%-9s %s\r\n", call, substr($0, 11); next }
    NR == 2 { printf "%-9s %s\r\n", call, substr($0, 11); next }
    NR == 4 { printf "\"%s\",\"TNC\"\r\n", port; next }
    NR == 6 { printf "-1,\"9600\",\"ECHO\"\r\n"; next }
    NR == 8 { printf " 10 , Maximum seconds between packets\r\n"; next }
    { printf "%s\r\n", $0 }' "$E2E_SOURCE/tests/data/CFIG821.KEL" >"$dir/CFIG821.KEL"
}

screen_of() { e2e_tmux capture-pane -p -t "e2e:$1"; }

wait_on() {
  local i=0
  while [ "$i" -lt $(($3 * 10)) ]; do
    screen_of "$1" | grep -qF -- "$2" && return 0
    sleep 0.1
    i=$((i + 1))
  done
  echo "---- station $1 ----" >&2
  screen_of "$1" >&2
  e2e_fail "\"$2\" did not appear on station $1 within $3 s"
}

two_station_start() {
  E2E_SOCKET="$E2E_TMP/tmux.sock"
  e2e_tmux -f /dev/null new-session -d -x 80 -y 25 -s e2e -n b "'$E2E_BUILD/kelm' --dir '$E2E_TMP/b' --set LockOn=0" ||
    e2e_fail "tmux did not start"
  e2e_tmux set-option -t e2e status off >/dev/null
  e2e_tmux new-window -t e2e -n a "'$E2E_BUILD/kelm' --dir '$E2E_TMP/a' --set LockOn=0 $*"
  wait_on a "DISPLAYS:" 15
  wait_on b "DISPLAYS:" 15
}

send_message() {
  e2e_tmux send-keys -t "e2e:$1" S
  wait_on "$1" "To:" 5
  e2e_tmux send-keys -t "e2e:$1" "$2" Enter
  wait_on "$1" "Entr MsgText:" 5
  e2e_tmux send-keys -t "e2e:$1" "$3" Enter
}

two_stations_quit() {
  for w in a b; do
    e2e_tmux send-keys -t "e2e:$w" q
    wait_on "$w" "Quit with changes" 5
    e2e_tmux send-keys -t "e2e:$w" Escape
  done
}

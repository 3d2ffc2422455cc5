# The tmux driver for end-to-end scenarios: runs the real binary in an 80 x 25 terminal, types keys
# with send-keys and reads the screen with capture-pane. A scenario is a file tests/e2e/NAME_test.sh
# that sources this file; CTest runs it as `bash NAME_test.sh BUILD_DIR SOURCE_DIR`.
#
#   e2e_start "command ..."         start the command in a fresh tmux server of its own
#   e2e_keys KEY...                 tmux send-keys (names like Enter, Escape, F10, PPage, or text)
#   e2e_wait_for TEXT [SECONDS]     wait until TEXT is on the screen (fails the test on timeout)
#   e2e_wait_gone TEXT [SECONDS]    wait until TEXT is no longer on the screen
#   e2e_screen                      print the screen (80 x 25)
#   e2e_row N                       print row N (1-based)
#   e2e_wait_exit [SECONDS]         wait until the program has ended; sets E2E_STATUS
#   e2e_quit                        Q, then Esc at the quit question; waits for the end (E2E_STATUS)
#   e2e_fail MESSAGE                print the screen and fail
#   e2e_cells ROW COL LEN           print LEN characters of row ROW from column COL
#   e2e_station DIR [PORT]          make a configured station directory; PORT (a device path or
#                                   tcp:HOST:PORT) becomes its TNC port
#   e2e_tncsim ARGS...              start tools/tncsim in the background (stopped at the end)
#   e2e_stations FILE N [FIRST]     write a traffic file of N invented stations, each with a
#                                   position report and a status text
set -u

E2E_BUILD=${1:?build directory}
E2E_SOURCE=${2:?source directory}
E2E_TMP=$(mktemp -d /tmp/kelm-e2e-XXXXXX)
E2E_SOCKET="$E2E_TMP/tmux.sock"
E2E_STATUS=
export TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8

e2e_tmux() { tmux -S "$E2E_SOCKET" "$@"; }

E2E_SIM_PID=
e2e_cleanup() {
  e2e_tmux kill-server >/dev/null 2>&1 || true
  if [ -n "$E2E_SIM_PID" ]; then kill "$E2E_SIM_PID" 2>/dev/null || true; wait "$E2E_SIM_PID" 2>/dev/null || true; fi
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

E2E_RUNS=0
e2e_start() {
  # Each start gets a tmux server of its own, so a scenario can start the program several times.
  e2e_tmux kill-server >/dev/null 2>&1 || true
  E2E_RUNS=$((E2E_RUNS + 1))
  E2E_SOCKET="$E2E_TMP/tmux.$E2E_RUNS.sock"
  rm -f "$E2E_TMP/status"
  # The pane runs the command, then records its exit status and waits, so the screen stays readable.
  e2e_tmux -f /dev/null new-session -d -x 80 -y 25 -s e2e \
    "$1; echo \$? > '$E2E_TMP/status'; sleep 600" || e2e_fail "tmux did not start"
  e2e_tmux set-option -t e2e status off >/dev/null
}

e2e_keys() { e2e_tmux send-keys -t e2e "$@"; }

e2e_screen() { e2e_tmux capture-pane -p -t e2e; }

e2e_row() { e2e_screen | sed -n "${1}p"; }

e2e_fail() {
  echo "FAIL: $*" >&2
  echo "---- screen ----" >&2
  e2e_screen >&2 || true
  echo "----------------" >&2
  exit 1
}

e2e_wait_for() {
  local text=$1 limit=${2:-10} i=0
  while [ "$i" -lt $((limit * 10)) ]; do
    if e2e_screen | grep -qF -- "$text"; then return 0; fi
    sleep 0.1
    i=$((i + 1))
  done
  e2e_fail "\"$text\" did not appear within ${limit}s"
}

e2e_wait_gone() {
  local text=$1 limit=${2:-10} i=0
  while [ "$i" -lt $((limit * 10)) ]; do
    if ! e2e_screen | grep -qF -- "$text"; then return 0; fi
    sleep 0.1
    i=$((i + 1))
  done
  e2e_fail "\"$text\" still on the screen after ${limit}s"
}

e2e_wait_exit() {
  local limit=${1:-10} i=0
  while [ "$i" -lt $((limit * 10)) ]; do
    if [ -s "$E2E_TMP/status" ]; then
      E2E_STATUS=$(cat "$E2E_TMP/status")
      return 0
    fi
    sleep 0.1
    i=$((i + 1))
  done
  e2e_fail "the program did not end within ${limit}s"
}

# Characters of a row (bash counts characters in the UTF-8 locale set above).
e2e_cells() {
  local line
  line=$(e2e_row "$1")
  echo "${line:$(($2 - 1)):$3}"
}

e2e_station() {
  local dir=$1 port=${2:-}
  mkdir -p "$dir"
  cp "$E2E_SOURCE/tests/data/CFIG821.KEL" "$dir/"
  if [ -n "$port" ]; then
    # Line 4 holds the TNC port name, line 6 starts with the TNC-port-on flag.
    sed -i -e "4s|^\"NONE\"|\"$port\"|" -e '6s|^0,|-1,|' "$dir/CFIG821.KEL"
  fi
}

e2e_tncsim() {
  "$E2E_BUILD/tncsim" "$@" >"$E2E_TMP/tncsim.out" 2>&1 &
  E2E_SIM_PID=$!
}

e2e_stations() {
  local file=$1 n=$2 first=${3:-1} i call lat lon
  : >"$file"
  for ((i = first; i < first + n; i++)); do
    # Odd stations get a KA prefix, even ones WB, so a two-letter search matches every other one.
    if ((i % 2)); then call=$(printf 'KA0S%02d' "$i"); else call=$(printf 'WB0S%02d' "$i"); fi
    lat=$(printf '39%02d.%02dN' $((30 + i % 25)) $((i * 7 % 100)))
    lon=$(printf '104%02d.%02dW' $((40 + i % 19)) $((i * 13 % 100)))
    echo "$call>KELMT3,WIDE2-1:!$lat/$lon-Test station $i home" >>"$file"
    echo "$call>KELMT3,WIDE2-1:>Status text of station $i" >>"$file"
  done
}

e2e_quit() {
  e2e_keys q
  e2e_wait_for "Quit with changes" 5
  e2e_keys Escape
  e2e_wait_exit 10
}

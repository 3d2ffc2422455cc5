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
#   e2e_fail MESSAGE                print the screen and fail
set -u

E2E_BUILD=${1:?build directory}
E2E_SOURCE=${2:?source directory}
E2E_TMP=$(mktemp -d /tmp/kelm-e2e-XXXXXX)
E2E_SOCKET="$E2E_TMP/tmux.sock"
E2E_STATUS=
export TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8

e2e_tmux() { tmux -S "$E2E_SOCKET" "$@"; }

e2e_cleanup() {
  e2e_tmux kill-server >/dev/null 2>&1 || true
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

e2e_start() {
  # The pane runs the command, then records its exit status and waits, so the screen stays readable.
  e2e_tmux -f /dev/null new-session -d -x 80 -y 25 -s e2e \
    "$1; echo \$? > '$E2E_TMP/status'; sleep 600"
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

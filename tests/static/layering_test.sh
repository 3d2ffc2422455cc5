#!/usr/bin/env bash
# The layering rules of ARCHITECTURE.md, checked on the source tree: no system call above
# src/platform/, and no include from the receive path (src/decode/) into a higher subsystem or into
# core's presentation. Run by ctest; also by hand: bash tests/static/layering_test.sh [SOURCE_DIR].
set -u
src=${1:-$(dirname "$0")/../..}
cd "$src" || exit 2
fail=0

# System calls and the system clock: only the platform layer talks to the operating system.
calls=$(grep -rnE '\b(open|read|write|poll|ioctl|tcsetattr|tcgetattr|socket|connect|fork|exec[a-z]*|waitpid|fopen|popen|system)\(|chrono::system_clock' \
          src --include='*.cpp' --include='*.h' | grep -v '^src/platform/')
if [ -n "$calls" ]; then
  echo "system calls above src/platform/:"; echo "$calls"; fail=1
fi

# decode/ uses core's state and settings, serial/'s types, text/ and platform/; what it sets off
# above it goes through the declarations of decode/handoffs.h.
up=$(grep -rnE '#include "(map|pages|files|gps|transmit|messaging|weather|gateway)/|#include "core/(prompts|menus|keyboard|mainloop|setup_menu|teletype|row_followups)' src/decode)
if [ -n "$up" ]; then
  echo "src/decode/ includes a higher subsystem:"; echo "$up"; fail=1
fi

# The gateway is a feature folder: it uses the ones beside it and what lies below, never the
# station's upper half (src/station/). Its rules (gate_rules) are pure: nothing of the station's
# state, screen or ports.
up=$(grep -rnE '#include "station/' src/gateway)
pure=$(grep -nE '#include "' src/gateway/gate_rules.h src/gateway/gate_rules.cpp | grep -v '"gateway/gate_rules.h"')
if [ -n "$up$pure" ]; then
  echo "src/gateway/ includes above its layer, or its rules are not pure:"; echo "$up$pure"; fail=1
fi

if [ $fail -eq 0 ]; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; fi
exit $fail

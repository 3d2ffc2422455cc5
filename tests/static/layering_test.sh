#!/usr/bin/env bash
# The layering rules of ARCHITECTURE.md, checked on the source tree: no system call above
# src/platform/, every include between folders pointing down the table of layers (the same table
# draws the picture in ARCHITECTURE.md; tests/static/layers.py reads both), and the gateway's rules
# free of the station. The check must also
# catch a fault: an upward include planted in a copy of the tree has to fail it.
# Run by ctest; also by hand: bash tests/static/layering_test.sh [SOURCE_DIR].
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

# Every include between folders against the table of layers, and the picture against the table.
if ! python3 tests/static/layers.py check .; then fail=1; fi

# The gateway's rules (gate_rules) are pure functions: they include nothing of the station's state,
# screen or ports, only the standard library, so their table tests need no station.
pure=$(grep -nE '#include "' src/gateway/gate_rules.h src/gateway/gate_rules.cpp | grep -v '"gateway/gate_rules.h"')
if [ -n "$pure" ]; then
  echo "src/gateway/gate_rules includes more than the standard library:"; echo "$pure"; fail=1
fi

# The check itself: a copy of the tree with the receive path including the map must fail, naming
# the include.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r src ARCHITECTURE.md "$work"/
mkdir -p "$work/tests/static" && cp tests/static/layers.py "$work/tests/static/"
sed -i '0,/^#include "/s//#include "map\/view.h"\n#include "/' "$work/src/decode/header.cpp"
planted=$(cd "$work" && python3 tests/static/layers.py check . 2>&1)
if [ $? -eq 0 ] || ! grep -q 'src/decode/header.cpp:.* includes map/view.h (a higher row)' <<<"$planted"; then
  echo "the layer check did not catch an include planted against the layers:"; echo "$planted"; fail=1
fi

if [ $fail -eq 0 ]; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; fi
exit $fail

#!/usr/bin/env bash
# The manual pages in man/: every installed program has one, each renders with no warning
# (mandoc's lint and groff's warnings), and every option a program's sources parse is on its page.
# Run by ctest; also by hand: bash tests/static/manpages_test.sh [SOURCE_DIR].
set -u
src=${1:-$(dirname "$0")/../..}
cd "$src" || exit 2
passed=0 failed=0
check() {  # check NAME OUTPUT: a check passes when it printed nothing
  if [ -z "$2" ]; then passed=$((passed + 1)); else echo "$1:"; echo "$2"; failed=$((failed + 1)); fi
}

programs=(kelm)
for dir in tools/*/; do
  compgen -G "$dir*.cpp" >/dev/null && programs+=("$(basename "$dir")")
done

# The sources whose options each program's page must name.
sources_of() {
  case $1 in
    kelm) echo src/station/command_line.cpp src/station/batch_decode_cli.cpp ;;
    kelmdecode) echo src/station/batch_decode_cli.cpp tools/kelmdecode/*.cpp ;;
    *) echo "tools/$1/"*.cpp ;;
  esac
}

have_mandoc=$(command -v mandoc) have_groff=$(command -v groff)
[ -n "$have_mandoc$have_groff" ] || echo "neither mandoc nor groff is installed: the pages are not rendered"
for prog in "${programs[@]}"; do
  page=man/$prog.1
  if [ ! -f "$page" ]; then check "$prog" "no manual page $page"; continue; fi
  [ -n "$have_mandoc" ] && check "mandoc -Tlint $page" "$(mandoc -Tlint -Wwarning "$page" 2>&1)"
  [ -n "$have_groff" ] && check "groff -ww $page" "$(groff -ww -z -man "$page" 2>&1)"
  text=$(sed 's/\\-/-/g' "$page")
  missing=""
  # shellcheck disable=SC2046
  for opt in $(grep -ohE '"--[a-z][a-z-]*' $(sources_of "$prog") | tr -d '"' | sort -u); do
    grep -qE -- "(^|[^a-z-])$opt([^a-z-]|\$)" <<< "$text" || missing+=" $opt"
  done
  check "options of $prog missing from $page" "${missing# }"
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

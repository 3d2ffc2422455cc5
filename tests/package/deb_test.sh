#!/usr/bin/env bash
# The Debian package as a user gets it: its contents and lintian's verdict, then an install into a
# scratch root (dpkg --root, with its own package database, so the computer's own is never
# touched), the installed programs run from there by a user with no build tree, and the removal,
# which takes the programs away and leaves the user's station directory alone.
#   bash tests/package/deb_test.sh PACKAGE.deb [SOURCE_DIR]     (make deb-test builds and runs it)
set -u
deb=$(realpath "${1:?the .deb to check}")
src=$(realpath "${2:-$(dirname "$0")/../..}")
root=$(mktemp -d /tmp/kelm-deb-XXXXXX)
# The e2e driver runs the installed station in tmux; its "build directory" is the scratch root's.
source "$src/tests/e2e/lib.sh" "$root/usr/bin" "$src"
trap 'e2e_cleanup; rm -rf "$root"' EXIT
passed=0
pass() { echo "ok: $*"; passed=$((passed + 1)); }

echo "== dpkg-deb --contents $(basename "$deb")"
dpkg-deb --contents "$deb" > "$E2E_TMP/contents" || e2e_fail "dpkg-deb cannot read the package"
grep -v '/share/kelm/MAPS/' "$E2E_TMP/contents"
echo "   ($(grep -c '/share/kelm/MAPS/' "$E2E_TMP/contents") map files in ./usr/share/kelm/MAPS/)"
for f in usr/bin/kelm usr/bin/kelmdecode usr/bin/tncsim usr/bin/gpssim usr/bin/wxsim usr/bin/kisshub \
         usr/bin/feedsim usr/share/kelm/SYSTEM/CHARS.SYS usr/share/kelm/MAPLISTS/MAPLIST.KEL \
         usr/share/doc/kelm/copyright usr/share/doc/kelm/changelog.gz usr/share/man/man1/kelm.1.gz; do
  grep -q " \./$f\$" "$E2E_TMP/contents" || e2e_fail "the package lacks /$f"
done
# Every program in /usr/bin has its manual page.
for prog in $(awk '$NF ~ /^\.\/usr\/bin\/./ {sub(".*/", "", $NF); print $NF}' "$E2E_TMP/contents"); do
  grep -q " \./usr/share/man/man1/$prog\.1\.gz\$" "$E2E_TMP/contents" || e2e_fail "no manual page for $prog"
done
pass "contents: the programs, the data, the manual pages, copyright and changelog"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
case "$depends" in *libncursesw6*) ;; *) e2e_fail "the package does not depend on ncurses" ;; esac
# The dependencies must hold on this computer, which runs the installed programs below.
IFS=',' read -ra deps <<< "$depends"
for d in "${deps[@]}"; do
  name=$(echo "$d" | awk '{print $1}')
  have=$(dpkg-query -W -f='${Version}' "$name" 2>/dev/null) || e2e_fail "dependency $name is not installed here"
  if [[ "$d" =~ \(([<>=]+)\ ([^\)]+)\) ]]; then
    dpkg --compare-versions "$have" "${BASH_REMATCH[1]/>=/ge}" "${BASH_REMATCH[2]}" ||
      e2e_fail "dependency $d: this computer has $have"
  fi
done
pass "dependencies: $(echo "$depends" | tr -d ' ')"

echo "== lintian"
if command -v lintian >/dev/null; then
  # Errors and warnings fail; the information tags are shown. An override left over after a text
  # it excused was changed is no fault of the package.
  lintian --info --display-info --pedantic --fail-on error,warning --suppress-tags mismatched-override,unused-override \
    "$deb" 2>&1 | grep -v '^running with root' |
    tee "$E2E_TMP/lintian"
  [ "${PIPESTATUS[0]}" = 0 ] || e2e_fail "lintian found errors or warnings"
  pass "lintian: $(grep -cE '^[EWIP]:' "$E2E_TMP/lintian") tags"
else
  echo "lintian is not installed (apt-get install lintian): the lintian check is skipped"
fi

echo "== install into $root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
as_root=(); [ "$(id -u)" = 0 ] || as_root=(--force-not-root)
# The scratch root has no packages of its own: its dependencies are this computer's (checked above).
dpkg --root="$root" "${as_root[@]}" --force-depends --log=/dev/null -i "$deb" > "$E2E_TMP/dpkg.log" 2>&1 ||
  e2e_fail "dpkg -i failed: $(cat "$E2E_TMP/dpkg.log")"
[ "$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status}' kelm)" = "install ok installed" ] ||
  e2e_fail "dpkg does not list kelm as installed"
pass "installed"

home="$E2E_TMP/home"
mkdir -p "$home" "$E2E_TMP/cwd"
# A user with no build tree: nothing points back at the source or build directories.
user_env=(env -i "HOME=$home" "PATH=/usr/bin:/bin" "TERM=xterm-256color" "LANG=C.UTF-8")
version=$("${user_env[@]}" "$root/usr/bin/kelm" --version) || e2e_fail "kelm --version failed"
[ "$version" = "kelm $(dpkg-deb -f "$deb" Version)" ] || e2e_fail "kelm --version says \"$version\""
pass "kelm --version: $version"

cat > "$E2E_TMP/sample.log" <<'LINES'
KD0RLY>KELMT3,WIDE2-1:!3944.35N/10459.42W#PHG5360/W2 digi, hilltop site
KC0ZQT>KELMT3,WIDE1-1,WIDE2-1:>Walking the trail loop
LINES
"${user_env[@]}" "$root/usr/bin/kelm" --decode "$E2E_TMP/sample.log" --time 2026-01-03T12:00:00Z > "$E2E_TMP/decoded" ||
  e2e_fail "kelm --decode failed"
python3 - "$E2E_TMP/decoded" <<'PY' || e2e_fail "kelm --decode gave: $(cat "$E2E_TMP/decoded")"
import json, sys
records = [json.loads(line) for line in open(sys.argv[1])]
assert len(records) == 2, records
assert records[0]["call"] == "KD0RLY" and abs(records[0]["lat"] - 39.73917) < 1e-4, records[0]
assert abs(records[0]["lon"] + 104.99033) < 1e-4, records[0]
assert records[1]["call"] == "KC0ZQT", records[1]
PY
pass "kelm --decode of a sample: $(wc -l < "$E2E_TMP/decoded") records"

[ "$(MANPATH="$root/usr/share/man" man -w kelm 2>/dev/null)" = "$root/usr/share/man/man1/kelm.1.gz" ] ||
  e2e_fail "man does not find the installed kelm page"
pass "man -w kelm finds the installed page"

# The station itself, for that user: its station directory is made from /usr/share/kelm, the
# simulated TNC beside it plays the demo traffic, and Q X saves the backup.
e2e_start "cd '$E2E_TMP/cwd' && ${user_env[*]} '$root/usr/bin/kelm' --demo"
e2e_wait_for "Denver" 20
e2e_wait_for "Pos:" 30
station="$home/.local/share/kelm"
[ -f "$station/SYSTEM/CHARS.SYS" ] || e2e_fail "no station directory in ~/.local/share/kelm"
e2e_keys q
e2e_wait_for "Quit with changes" 5
e2e_keys x
e2e_wait_exit 15
[ "$E2E_STATUS" = 0 ] || e2e_fail "the installed station ended with status $E2E_STATUS"
[ -s "$station/BAKS/BACKUP.BK" ] || e2e_fail "the installed station saved no backup"
pass "the installed station started the demo for a user with no build tree and saved its backup"

echo "== remove"
dpkg --root="$root" "${as_root[@]}" --log=/dev/null --purge kelm > "$E2E_TMP/dpkg.log" 2>&1 ||
  e2e_fail "dpkg --purge failed: $(cat "$E2E_TMP/dpkg.log")"
left=$(cd "$root" && find usr -type f 2>/dev/null)
[ -z "$left" ] || e2e_fail "files left after the removal: $left"
[ -s "$station/BAKS/BACKUP.BK" ] && [ -f "$station/SYSTEM/CHARS.SYS" ] ||
  e2e_fail "the removal touched the user's station directory"
pass "removed: no file of the package left, the user's station directory as it was"

echo "$passed passed, 0 failed"

#!/usr/bin/env bash
# Every program of the project answers --help with its usage on standard output and status 0, and
# the station answers --version with its version.
source "$(dirname "$0")/lib.sh"

for tool in kelm kelmdecode tncsim gpssim wxsim kisshub feedsim; do
  [ -x "$E2E_BUILD/$tool" ] || e2e_fail "$tool was not built"
  out=$("$E2E_BUILD/$tool" --help 2>/dev/null) || e2e_fail "$tool --help ended with status $?"
  case "$out" in *usage*|*Usage*) ;; *) e2e_fail "$tool --help shows no usage: $out" ;; esac
done
version=$("$E2E_BUILD/kelm" --version) || e2e_fail "kelm --version ended with status $?"
case "$version" in *[0-9].[0-9]*) ;; *) e2e_fail "kelm --version shows no version: $version" ;; esac

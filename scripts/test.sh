#!/usr/bin/env bash
# Builds everything and runs every test: the unit tests of the core (also
# under AddressSanitizer and UndefinedBehaviorSanitizer), short fuzz runs,
# the end-to-end tests of both Windows programs under Wine, and the release
# check (reproducible zips, checksums, signing).
set -euo pipefail

top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$top"
"$top/scripts/setup.sh"

for preset in native sanitize windows-x86 windows-x64; do
  echo "== build $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done

echo "== the tree: no module loop, every relative link resolves"
"$top/scripts/check-tree.sh"
echo "== unit tests"
ctest --preset native
echo "== unit tests under sanitizers"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --preset sanitize

if [ -x "$top/scripts/fuzz.sh" ]; then
  echo "== short fuzz runs"
  "$top/scripts/fuzz.sh" "${LINKSETUP_FUZZ_SECONDS:-20}"
fi

echo "== end-to-end tests under Wine"
"$top/tests/e2e/run.sh"
source "$top/scripts/lib/wine.sh"
wine_init
if [ "$WINE32" = 1 ]; then
  # The path that machines without 32-bit support take, proven here too.
  echo "== end-to-end tests as on a machine that runs no 32-bit code"
  LINKSETUP_WINE32=0 "$top/tests/e2e/run.sh" print-only install-and-remove
fi
echo "== release check: reproducible zips, checksums, signing"
"$top/tests/release/check.sh"
echo "== all tests passed"

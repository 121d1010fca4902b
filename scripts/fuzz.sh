#!/usr/bin/env bash
# Runs each libFuzzer target for a bounded time on top of its seed corpus.
#   scripts/fuzz.sh [seconds per target]     (default 20; e.g. 3600 for a long run)
# New inputs go to a scratch folder; a crashing input is kept in
# build/fuzz/findings/ and fails the run: add it to tests/fuzz/corpus/<target>/.
set -euo pipefail

top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-20}"
"$top/scripts/setup.sh"
cmake --preset fuzz -S "$top" >/dev/null
cmake --build --preset fuzz >/dev/null

findings="$top/build/fuzz/findings"
mkdir -p "$findings"
failed=0
for target in editor script scan toc program_file; do
  work="$(mktemp -d)"
  log="$top/build/fuzz/fuzz_$target.log"
  if (cd "$work" && "$top/build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -dict="$top/tests/fuzz/$target.dict" -artifact_prefix="$findings/$target-" -print_final_stats=1 \
        "$work" "$top/tests/fuzz/corpus/$target" >"$log" 2>&1); then
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
    echo "fuzz: ok    $target: $runs inputs in ${seconds}s, $((runs / seconds)) a second"
  else
    echo "fuzz: FAIL  $target (inputs kept in $findings):"
    tail -n 40 "$log" | sed 's/^/  /'
    failed=1
  fi
  rm -rf "$work"
done
exit "$failed"

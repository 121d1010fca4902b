#!/usr/bin/env bash
# Builds and runs the benchmarks (optimised native build, substitute
# platform, real files in a temporary folder); reports medians of 5 runs.
#   scripts/bench.sh [extra Google Benchmark flags]
set -euo pipefail

top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$top/scripts/setup.sh"
cmake --preset bench -S "$top" >/dev/null
cmake --build --preset bench >/dev/null
"$top/build/bench/linksetup_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_display_aggregates_only=true "$@"

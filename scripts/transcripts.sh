#!/usr/bin/env bash
# Writes the transcripts the guides show (docs/using.md's "What runs print",
# docs/deploying.md's sample log) anew from real runs of the 64-bit program
# under Wine, after a build; the end-to-end check "transcripts" compares them
# with real runs ever after.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
LINKSETUP_WRITE_TRANSCRIPTS=1 "$top/tests/e2e/run.sh" transcripts

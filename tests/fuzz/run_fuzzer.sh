#!/bin/sh
# Runs one fuzz target from its committed seeds for OSEDITION_FUZZ_SECONDS
# seconds (default 15); libFuzzer says how it went, and keeps a failing
# input in ARTIFACTS, naming it:
#   run_fuzzer.sh FUZZER CORPUS SEEDS ARTIFACTS
# New inputs go to CORPUS; the seeds are only read. A failure exits 1, not
# libFuzzer's own 77, which ctest would take for a skip.
set -eu
mkdir -p "$2" "$4"
exec "$1" -max_total_time="${OSEDITION_FUZZ_SECONDS:-15}" -print_final_stats=1 \
  -error_exitcode=1 -timeout_exitcode=1 -artifact_prefix="$4/" "$2" "$3"

#!/bin/bash
# Builds the fuzz preset and runs its targets for SECONDS each, through its
# tests (see tests/fuzz/run_fuzzer.sh):
#   fuzz.sh SECONDS
set -u
cd "$(dirname "$0")/.." || exit 1
seconds=$1
if ! [[ $seconds =~ ^[0-9]{1,7}$ ]] || [ "$seconds" -eq 0 ]; then
  echo "FUZZ_SECONDS is a number of seconds, not '$seconds'" >&2
  exit 2
fi
tools/configure.sh fuzz || exit 1
cmake --build --preset fuzz -j"$(nproc)" || exit 1
OSEDITION_FUZZ_SECONDS=$seconds ctest --preset fuzz --verbose --timeout $((seconds + 300))

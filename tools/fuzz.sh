#!/bin/bash
# Builds the fuzz preset and runs its targets for SECONDS each, side by side,
# through its tests (see tests/fuzz/run_fuzzer.sh), which show their
# progress every 10 s; says first how long that takes:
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
echo "make fuzz: both fuzz targets, side by side, for $seconds s each (FUZZ_SECONDS; 600 by default): done at about $(date -d "+$seconds seconds" +%H:%M). Each says every 10 s how far it is."
OSEDITION_FUZZ_SECONDS=$seconds ctest --preset fuzz --verbose --timeout $((seconds + 300))

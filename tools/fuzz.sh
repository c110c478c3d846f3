#!/bin/bash
# make fuzz: both fuzz targets side by side for FUZZ_SECONDS each, through
# the fuzz preset's tests, each line of theirs shown as it comes.
set -eu
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-600}
[[ $seconds =~ ^[1-9][0-9]{0,6}$ ]] || { echo "make fuzz: FUZZ_SECONDS is a number of seconds, not '$seconds'" >&2; exit 2; }
cmake --preset fuzz > /dev/null
cmake --build --preset fuzz
echo "make fuzz: both targets for $seconds s each, side by side: done at about $(date -d "+$seconds seconds" +%H:%M)"
OSEDITION_FUZZ_SECONDS=$seconds ctest --preset fuzz --verbose --timeout $((seconds + 300)) < /dev/null

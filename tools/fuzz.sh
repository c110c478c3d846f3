#!/bin/bash
# Builds the fuzz preset and runs its targets for SECONDS each, side by side,
# through its tests (see tests/fuzz/run_fuzzer.sh), which show their
# progress every 10 s; says first how long that takes:
#   fuzz.sh SECONDS
# Of ctest's output, only the lines of the targets' own are shown, as they
# come; ctest's own lines go to build/fuzz/Testing/make-fuzz.log. It ends
# with the verdict: ctest's exit status, and the tests that its record
# (LastTestsFailed.log) names as failed.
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
record=build/fuzz/Testing
mkdir -p "$record/Temporary" || exit 1
rm -f "$record/Temporary/LastTestsFailed.log"
# With --verbose, ctest writes each line of a test's output as it comes,
# after the test's number and a colon; the first such lines of each are
# its own (the command, its folder, its time limit, its environment).
OSEDITION_FUZZ_SECONDS=$seconds ctest --preset fuzz --verbose --timeout $((seconds + 300)) \
    < /dev/null 2>&1 | tee "$record/make-fuzz.log" |
  sed -u -n -E '/^[0-9]+: (Test command|Working Directory|Test timeout computed to be|Environment variables):/d
                /^[0-9]+:  [A-Za-z_][A-Za-z0-9_]*=/d
                s/^[0-9]+: //p'
status=${PIPESTATUS[0]}
if [ "$status" -eq 0 ]; then
  echo "make fuzz: passed: both fuzz targets ran $seconds s each, and no input failed"
  exit 0
fi
failed=$(sed 's/^[0-9]*://' "$record/Temporary/LastTestsFailed.log" 2>/dev/null | paste -sd' ')
if [ -n "$failed" ]; then
  echo "FAILED: make fuzz: $failed (the lines above that say FAIL name each failing input and the command that replays it)" >&2
else
  echo "FAILED: make fuzz: ctest ended with exit status $status, naming no failed test; it said:" >&2
  tail -n 5 "$record/make-fuzz.log" >&2
fi
exit 1

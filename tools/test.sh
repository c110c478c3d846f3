#!/bin/bash
# Runs every test: static analysis, each preset's tests in turn, then the
# table of what Wine saw:
#   test.sh PRESET...
# All of them run; the run fails when anything failed. A check that cannot
# run here (a Windows program where 32-bit Wine cannot start, say) fails by
# itself, unless ALLOW_SKIPS=1: then it skips, and ctest counts it as not
# run. The run ends with the time each step took, what ctest did not run in
# each preset, and whether all passed.
set -u
cd "$(dirname "$0")/.." || exit 1
[ $# -gt 0 ] || { echo "usage: test.sh PRESET..." >&2; exit 2; }
case ${ALLOW_SKIPS:-0} in
  0|1) ;;
  *) echo "ALLOW_SKIPS is 0 or 1, not '${ALLOW_SKIPS}'" >&2; exit 2 ;;
esac
# The checks read it (skip in tests/test-lib.sh).
export OSEDITION_ALLOW_SKIPS=${ALLOW_SKIPS:-0}

failed=""
not_run=""
timings=""
# timed NAME COMMAND...: runs COMMAND, and notes how long it took.
timed() {
  local name=$1 started=$EPOCHREALTIME status
  shift
  "$@"
  status=$?
  timings+=$(awk -v name="$name" -v from="$started" -v to="$EPOCHREALTIME" \
    'BEGIN { printf "  %-10s %6.1f s", name, to - from }')$'\n'
  return "$status"
}
# run_tests PRESET LOG: runs the preset's tests, its output shown and kept
# in LOG too; returns ctest's status.
run_tests() {
  ctest --preset "$1" 2>&1 | tee "$2"
  return "${PIPESTATUS[0]}"
}
timed lint tools/lint.sh || failed=" lint"
rm -rf build/win64/wine-report build/win32/wine-report
for preset in "$@"; do
  echo "== tests of $preset"
  case $preset in
    win64) echo "   (the first Wine test creates the Wine prefix once: about 20 s, minutes where 32-bit Wine is slow)" ;;
    win32) echo "   ($(tools/i386-pace.sh))" ;;
  esac
  log=build/$preset/Testing/test-output.log
  mkdir -p "build/$preset/Testing"
  timed "$preset" run_tests "$preset" "$log" || failed="$failed $preset"
  # ctest's own list, a test a line below its heading.
  these=$(sed -n '/^The following tests did not run:/,/^$/{/^\t/p}' "$log")
  [ -n "$these" ] && not_run+="  $preset:"$'\n'"$these"$'\n'
done
tools/wine-summary.sh
echo "Time taken:"
printf '%s' "$timings"

if [ -n "$not_run" ]; then
  echo "Not run, so not proven here (ctest --preset PRESET -V -R NAME shows why):"
  printf '%s' "$not_run"
fi
if [ -n "$failed" ]; then
  echo "FAILED:$failed"
  exit 1
fi
if [ -n "$not_run" ]; then
  echo "All presets passed, with the tests above not run (ALLOW_SKIPS=1): $*"
else
  echo "All presets passed: $*"
fi

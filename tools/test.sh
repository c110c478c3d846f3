#!/bin/bash
# Builds every preset and runs every test: static analysis, each preset's
# tests in turn, then the table of what Wine saw:
#   test.sh PRESET...
# All of them run; the run fails when anything failed, each preset's
# verdict being ctest's own exit status. A check that cannot run here (a
# Windows program where 32-bit Wine cannot start, say) fails by itself,
# unless ALLOW_SKIPS=1: then it skips, and ctest counts it as not run. The
# run ends with the time each step took, the build included, what ctest
# did not run in each preset, and the verdict: on failure, each test that
# failed, with the first line of its output that says FAIL.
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
failed_tests=""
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

# first_fail_lines LOG NAME...: for each test NAME, a line "NAME: " and the
# first line of its output in ctest's LOG (LastTest.log) that says FAIL.
first_fail_lines() {
  local log=$1
  shift
  printf '%s\n' "$@" | awk '
    NR == FNR { wanted[$0] = 1; next }
    /^[0-9]+\/[0-9]+ Test: / { name = $3; output = 0; next }
    /^Output:$/ { output = 1; next }
    /^<end of output>$/ { output = 0; next }
    output && name in wanted && !(name in first) && /FAIL/ { first[name] = $0 }
    END { for (name in wanted) print name ": " (name in first ? first[name] : "(no line of its output says FAIL)") }
  ' - "$log" | sort
}

if ! timed build tools/build.sh "$@"; then
  printf 'Time taken:\n%s' "$timings"
  echo "FAILED: the build (its errors are above)"
  exit 1
fi
timed lint tools/lint.sh || failed=" lint"
rm -rf build/win64/wine-report build/win32/wine-report
for preset in "$@"; do
  echo "== tests of $preset"
  case $preset in
    win64) (source tools/wine/wine-env.sh && wine_use_prefix "$PWD/build/wine-prefix" &&
              wine_prefix_made) ||
             echo "   (the first Wine test creates the Wine prefix build/wine-prefix: about 20 s, minutes where 32-bit Wine is slow)" ;;
    win32) echo "   ($(tools/i386-pace.sh))" ;;
  esac
  log=build/$preset/Testing/test-output.log
  mkdir -p "build/$preset/Testing"
  if ! timed "$preset" ctest --preset "$preset" --output-log "$log"; then
    failed="$failed $preset"
    # ctest's own list of the tests that failed, a test a line.
    names=$(sed -n '/^The following tests FAILED:/,/^$/s/^[[:space:]]*[0-9]* - \([^ ]*\) .*/\1/p' "$log")
    if [ -n "$names" ]; then
      # shellcheck disable=SC2086 # test names hold no blank
      failed_tests+=$(first_fail_lines "build/$preset/Testing/Temporary/LastTest.log" $names |
                        sed "s/^/  $preset: /")$'\n'
    fi
  fi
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
  [ -z "$failed_tests" ] || printf 'Failed (ctest --preset PRESET -V -R NAME shows all its output):\n%s' "$failed_tests"
  echo "FAILED:$failed"
  exit 1
fi
if [ -n "$not_run" ]; then
  echo "All presets passed, with the tests above not run (ALLOW_SKIPS=1): $*"
else
  echo "All presets passed: $*"
fi

#!/bin/bash
# Builds every preset and runs every test: static analysis, each preset's
# tests in turn, then the table of what Wine saw:
#   test.sh PRESET...
# All of them run; the run fails when anything failed, each preset's
# verdict being ctest's own exit status. A check that cannot run here (a
# Windows program where 32-bit Wine cannot start, say) fails by itself,
# unless ALLOW_SKIPS=1: then it skips, and ctest counts it as not run. The
# run ends with the time each step took, the build included, each test
# that ctest did not run, with the first line of its output that says
# SKIPPED, and the verdict: on failure, each test that failed, with the
# first line of its output that says FAIL. Both lists are ctest's own
# record of the run, the same on a terminal as in a file.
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

# first_lines WORD LOG NAME...: for each test NAME, a line "NAME: " and the
# first line of its output in ctest's LOG (LastTest.log) that says WORD.
first_lines() {
  local word=$1 log=$2
  shift 2
  printf '%s\n' "$@" | awk -v word="$word" '
    NR == FNR { wanted[$0] = 1; next }
    /^[0-9]+\/[0-9]+ Test: / { name = $3; output = 0; next }
    /^Output:$/ { output = 1; next }
    /^<end of output>$/ { output = 0; next }
    output && name in wanted && !(name in first) && index($0, word) { first[name] = $0 }
    END {
      for (name in wanted)
        print name ": " (name in first ? first[name] : "(no line of its output says " word ")")
    }
  ' - "$log" | sort
}

# listed RECORD: the names of the tests in one of ctest's lists of this run
# (LastTestsFailed.log, LastTestsDisabled.log: "NUMBER:NAME" a line), none
# where ctest wrote no such list.
listed() {
  [ -f "$1" ] && sed 's/^[0-9]*://' "$1"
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
  # What failed and what did not run, from ctest's own record of the run,
  # not from its screen, which it colours on a terminal. ctest writes each
  # list only where it names a test: an earlier run's goes first.
  record=build/$preset/Testing/Temporary
  rm -f "$record/LastTestsFailed.log" "$record/LastTestsDisabled.log"
  # No test reads the terminal (Wine's cmd would wait on it for input).
  if ! timed "$preset" ctest --preset "$preset" < /dev/null; then
    failed="$failed $preset"
    names=$(listed "$record/LastTestsFailed.log")
    if [ -n "$names" ]; then
      # shellcheck disable=SC2086 # test names hold no blank
      failed_tests+=$(first_lines FAIL "$record/LastTest.log" $names | sed "s/^/  $preset: /")$'\n'
    else
      failed_tests+="  $preset: ctest named no test that failed (what it said is above)"$'\n'
    fi
  fi
  # Skipped and disabled tests, ctest's "did not run", with why.
  names=$(listed "$record/LastTestsDisabled.log")
  if [ -n "$names" ]; then
    # shellcheck disable=SC2086 # test names hold no blank
    not_run+=$(first_lines SKIPPED "$record/LastTest.log" $names | sed "s/^/  $preset: /")$'\n'
  fi
done
tools/wine-summary.sh
echo "Time taken:"
printf '%s' "$timings"

if [ -n "$not_run" ]; then
  echo "Not run, so not proven here (ctest --preset PRESET -V -R '^NAME$' shows all its output):"
  printf '%s' "$not_run"
fi
if [ -n "$failed" ]; then
  [ -z "$failed_tests" ] || printf "Failed (ctest --preset PRESET -V -R '^NAME\$' shows all its output):\n%s" "$failed_tests"
  echo "FAILED:$failed"
  exit 1
fi
if [ -n "$not_run" ]; then
  echo "All presets passed, with the tests above not run (ALLOW_SKIPS=1): $*"
else
  echo "All presets passed: $*"
fi

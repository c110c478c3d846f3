#!/bin/bash
# Runs every test: static analysis, each preset's tests in turn, then the
# table of what Wine saw:
#   test.sh PRESET...
# All of them run. The run fails when anything failed, and when a test was
# skipped (a Windows program that could not run here, say): each skipped
# test is named with its reason. ALLOW_SKIPS=1 lets skips pass; they are
# still listed.
set -u
cd "$(dirname "$0")/.." || exit 1
allow_skips=${ALLOW_SKIPS:-0}
[ $# -gt 0 ] || { echo "usage: test.sh PRESET..." >&2; exit 2; }

# skipped_tests JUNIT: one line per test that did not run, from ctest's
# JUnit report: its name and the first "SKIPPED: ..." line it printed, or
# else the reason ctest gives.
skipped_tests() {
  awk '
    function text(s) {
      gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s)
      gsub(/&apos;/, "\047", s); gsub(/&amp;/, "\\&", s)
      return s
    }
    /<testcase / {
      match($0, /name="[^"]*"/); name = substr($0, RSTART + 6, RLENGTH - 7)
      notrun = $0 ~ /status="notrun"/; reason = ""; said = ""
    }
    notrun && /<skipped message="/ {
      match($0, /message="[^"]*"/); reason = substr($0, RSTART + 9, RLENGTH - 10)
    }
    notrun && said == "" && /SKIPPED: / { said = $0; sub(/.*SKIPPED: /, "", said) }
    notrun && /<\/testcase>/ {
      printf "  %s: %s\n", text(name), text(said != "" ? said : reason)
      notrun = 0
    }
  ' "$1"
}

failed=""
skipped=""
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
timed lint tools/lint.sh || failed=" lint"
rm -rf build/win64/wine-report build/win32/wine-report
for preset in "$@"; do
  echo "== tests of $preset"
  case $preset in
    win64) echo "   (the first Wine test creates the Wine prefix once: about 20 s, minutes where 32-bit Wine is slow)" ;;
    win32) echo "   ($(tools/i386-pace.sh))" ;;
  esac
  junit=$PWD/build/$preset/Testing/junit.xml
  rm -f "$junit"
  timed "$preset" ctest --preset "$preset" --output-junit "$junit" || failed="$failed $preset"
  if [ ! -f "$junit" ]; then
    # Without the report, what was skipped cannot be told.
    echo "no test report from $preset ($junit)"
    failed="$failed $preset-report"
    continue
  fi
  these=$(skipped_tests "$junit")
  [ -n "$these" ] && skipped+=$these$'\n'
done
tools/wine-summary.sh
echo "Time taken:"
printf '%s' "$timings"

if [ -n "$skipped" ]; then
  echo "Skipped, so not proven here:"
  printf '%s' "$skipped"
  if [ "$allow_skips" != 1 ]; then
    failed="$failed skipped-tests"
    echo "(make test ALLOW_SKIPS=1 lets skipped tests pass)"
  fi
fi
if [ -n "$failed" ]; then
  echo "FAILED:$failed"
  exit 1
fi
if [ -n "$skipped" ]; then
  echo "All presets passed, with the skipped tests above allowed: $*"
else
  echo "All presets passed: $*"
fi

#!/bin/bash
# Runs osedition under Wine answering as one Windows version and checks its
# output against what Wine reports for that version:
#   check_on_wine.sh [--quick] [--batch FILE] VERSION PROBE PROGRAM RUNNER...
# RUNNER is the command that runs a Windows program (run-under-wine.sh and
# its options). PROBE, built with the same toolchain as PROGRAM, reads the
# version record and product code; the expected text follows from them.
# --quick runs the program once, without the argument and stdout checks.
# --batch also runs FILE, a batch file that captures the program's output
# with for /f and echoes it in brackets, under Wine's cmd.exe, from a copy
# placed beside PROGRAM; the echoed line must be the expected text.
set -u
here=$(dirname "$(realpath "$0")")
quick=()
batch=""
while [ $# -gt 0 ]; do
  case $1 in
    --quick) quick=(--quick); shift ;;
    --batch) batch=$2; shift 2 ;;
    *) break ;;
  esac
done
version=$1 probe=$2 program=$3
shift 3
runner=("$@")
export OSEDITION_WINDOWS_VERSION=$version

report=$("${runner[@]}" "$probe")
status=$?
[ "$status" -eq 77 ] && exit 77
report=${report//$'\r'/}
if [ "$status" -ne 0 ] || [ -z "$report" ]; then
  echo "FAIL: the probe did not run as $version (exit $status)"
  exit 1
fi
# shellcheck disable=SC2086 # the report is five words, or one
expected=$("$here/expected_edition.sh" $report)
echo "Wine as $version reports platform, major, minor, product type, code: $report"
echo "expected: '$expected'"
# Not with stdout closed: Wine reuses a closed descriptor 1 for a file of
# its own (seen: the working directory), and the program's text would be
# written there (the likely cause of a rare failure of the run after it).
"$here/../program/check_output.sh" "${quick[@]}" --keep-stdout-open "$expected" \
  "${runner[@]}" "$program" || exit 1

# For the summary that `make test` prints: what Wine reported and what the
# program printed, for this build and version.
if [ -n "${OSEDITION_WINE_REPORT:-}" ]; then
  source "$here/../../tools/wine/wine-env.sh"
  mkdir -p "$(dirname "$OSEDITION_WINE_REPORT")"
  printf '%-10s %-6s %-14s "%s"\n' "$version" "$(pe_bits "$program")-bit" "$report" "$expected" \
    > "$OSEDITION_WINE_REPORT"
fi
[ -n "$batch" ] || exit 0

# The direct runs above left Wine answering PROGRAM as VERSION, whoever
# starts it; now a batch file does.
directory=$(dirname "$program")
cp "$batch" "$directory/"
captured=$(cd "$directory" && "${runner[@]}" cmd /c "$(basename "$batch")")
captured=${captured//$'\r'/}
echo "batch file echoed: $captured"
if [ "$captured" != "[$expected]" ]; then
  echo "FAIL: the batch file captured '$captured', expected '[$expected]'"
  exit 1
fi
echo "PASS: for /f captured the text"

#!/bin/bash
# Runs osedition under Wine answering as one Windows version and checks its
# output against what Wine reports for that version:
#   check_on_wine.sh [--quick] [--examples README] VERSION PROBE PROGRAM RUNNER...
# RUNNER is the command that runs a Windows program (run-under-wine.sh and
# its options). PROBE, built with the same toolchain as PROGRAM, reads the
# version record and product code; the expected text follows from them.
# --quick runs the program once, without the argument and stdout checks.
# --examples also runs the capture examples of README, the batch file
# under Wine's cmd.exe and the VBScript under cscript, as an administrator
# would: from a folder whose name holds blanks and parentheses, with a copy
# of PROGRAM named osedition.exe beside them, started from another folder.
# Each must print the expected text in its line, or its line for no text.
set -u
here=$(dirname "$(realpath "$0")")
source "$here/../../tools/wine/wine-env.sh"
source "$here/../test-lib.sh"
quick=()
readme=""
while [ $# -gt 0 ]; do
  case $1 in
    --quick) quick=(--quick); shift ;;
    --examples) readme=$2; shift 2 ;;
    *) break ;;
  esac
done
version=$1 probe=$2 program=$3
shift 3
runner=("$@")
export OSEDITION_WINDOWS_VERSION=$version

answer=$("${runner[@]}" "$probe")
status=$?
[ "$status" -eq 77 ] && exit 77
report=${answer//$'\r'/}
if [ "$status" -ne 0 ] || [ -z "$report" ]; then
  echo "FAIL: the probe did not run as $version (exit $status)"
  exit 1
fi
# shellcheck disable=SC2086 # the report is five words, or one
if ! expected=$("$here/expected_edition.sh" $report); then
  echo "FAIL: cannot read what the probe answered as $version: ${answer@Q}"
  exit 1
fi
echo "Wine as $version reports platform, major, minor, product type, code: $report"
echo "expected: '$expected'"
# Not with stdout closed: Wine reuses a closed descriptor 1 for a file of
# its own (seen: the working directory), and the program's text would be
# written there (the likely cause of a rare failure of the run after it).
"$here/../program/check_output.sh" "${quick[@]}" --keep-stdout-open \
  --runner-stderr "$WINE_OWN_STDERR" "$expected" "${runner[@]}" "$program" || exit 1

# For the summary that `make test` prints: what Wine reported and what the
# program printed, for this build and version.
if [ -n "${OSEDITION_WINE_REPORT:-}" ]; then
  mkdir -p "$(dirname "$OSEDITION_WINE_REPORT")"
  printf '%-10s %-6s %-14s "%s"\n' "$version" "$(pe_bits "$program")-bit" "$report" "$expected" \
    > "$OSEDITION_WINE_REPORT"
fi
[ -n "$readme" ] || exit 0

scratch=$(mktemp -d "$(dirname "$program")/examples.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
folder="$scratch/Login scripts (x86)"
mkdir "$folder"
cp "$program" "$folder/osedition.exe"
# Z: is Wine's drive for the root of the file system.
windows_folder=Z:${folder//\//\\}
if [ -n "$expected" ]; then
  wanted="Edition: [$expected]"
else
  wanted="Not Windows Vista or Windows Server 2008"
fi
# name|how Wine runs it, after the runner
examples=(
  "edition.bat|cmd /c call"
  "edition.vbs|cscript //nologo"
)
for example in "${examples[@]}"; do
  IFS='|' read -r name command <<< "$example"
  code=$("$here/readme_example.sh" "$readme" "$name") || {
    echo "FAIL: no example $name in $readme"
    exit 1
  }
  # As a Windows editor saves it: CRLF.
  printf '%s\n' "$code" | sed 's/$/\r/' > "$folder/$name"
  # shellcheck disable=SC2086 # the command is its words
  printed=$(cd "$scratch" &&
            "${runner[@]}" --also osedition.exe $command "$windows_folder\\$name" 2> "$scratch/stderr")
  printed=${printed//$'\r'/}
  own_stderr=$(grep -vE "$WINE_OWN_STDERR" "$scratch/stderr")
  if [ "$printed" != "$wanted" ] || [ -n "$own_stderr" ]; then
    fail "the README's $name printed '$printed', expected '$wanted'${own_stderr:+; stderr: $own_stderr}"
  else
    echo "PASS: the README's $name printed '$printed'"
  fi
done
finish

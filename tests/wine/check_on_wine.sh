#!/bin/bash
# Runs osedition under Wine answering as one Windows version and checks its
# output against what Wine reports for that version:
#   check_on_wine.sh --stands-for "PLATFORM MAJOR MINOR" [--examples README]
#                    [--runs-on-slow-qemu] VERSION PROBE PROGRAM RUNNER...
# RUNNER is the command that runs a Windows program (run-under-wine.sh and
# its options). PROBE, built with the same toolchain as PROGRAM, reads the
# version record and product code as osedition reads them, and the version
# itself (see version_probe.cpp); the expected text follows from the first.
# The version itself must be the platform, major and minor version that
# VERSION stands for, and Wine must know the name VERSION: for a name it
# does not know (a typo, or one a newer Wine dropped), Wine answers as its
# default version, which the case would otherwise take for VERSION.
# PROGRAM runs with no arguments, with arguments a script might pass, and
# with stdout on a full device.
# --examples also runs the capture examples of README, the batch file
# under Wine's cmd.exe and the VBScript under cscript, as an administrator
# would: from a folder whose name holds blanks and parentheses, with a copy
# of PROGRAM named osedition.exe beside them, started from another folder.
# Each must print the expected text in its line, or its line for no text.
# Where 32-bit Wine runs under a qemu-i386 older than 8 (about a minute a
# start), a 32-bit PROGRAM is not run in full: with --runs-on-slow-qemu it
# runs once, and must print the expected text; then the case, or at once
# without that option, skips (exit 77), saying what was not run.
set -u
here=$(dirname "$(realpath "$0")")
source "$here/../../tools/wine/wine-env.sh"
source "$here/../test-lib.sh"
stands_for=""
readme=""
runs_on_slow_qemu=0
while [ $# -gt 0 ]; do
  case $1 in
    --stands-for) stands_for=$2; shift 2 ;;
    --examples) readme=$2; shift 2 ;;
    --runs-on-slow-qemu) runs_on_slow_qemu=1; shift ;;
    *) break ;;
  esac
done
[ $# -ge 4 ] && [ -n "$stands_for" ] || {
  echo "usage: check_on_wine.sh --stands-for \"PLATFORM MAJOR MINOR\" [--examples README] [--runs-on-slow-qemu] VERSION PROBE PROGRAM RUNNER..." >&2
  exit 2
}
version=$1 probe=$2 program=$3
shift 3
runner=("$@")
export OSEDITION_WINDOWS_VERSION=$version

quick=()
not_run=""
if [ -f "$program" ] && [ "$(pe_bits "$program")" = 32 ]; then
  qemu=$(i386_qemu_version)
  if [ -n "$qemu" ] && ! qemu_version_is_fast "$qemu"; then
    slow="32-bit Wine runs here under qemu-i386 $qemu, older than 8 (about a minute a start); qemu-user 8 or newer from backports (make deps as root) runs every case in full"
    if [ "$runs_on_slow_qemu" -eq 0 ]; then
      echo "SKIPPED: not run as $version: $slow"
      exit 77
    fi
    quick=(--quick)
    readme=""
    not_run="ran once as $version and printed what it must, but its argument and stdout checks and the README's examples were not run: $slow"
  fi
fi

# A scratch folder beside the program, in its build folder.
scratch=$(mktemp -d "$(dirname "$program")/wine-case.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
"${runner[@]}" "$probe" > "$scratch/probe" 2> "$scratch/probe-stderr"
status=$?
[ "$status" -eq 77 ] && { cat "$scratch/probe-stderr"; exit 77; }
answer=$(tr -d '\r' < "$scratch/probe")
told=$(sed -n 1p <<< "$answer")
itself=$(sed -n 2p <<< "$answer")
if [ "$status" -ne 0 ] || [ -z "$told" ]; then
  echo "FAIL: the probe did not run as $version (exit $status): $(head -c 500 "$scratch/probe-stderr")"
  exit 1
fi
# shellcheck disable=SC2086 # the first line is five words, or one
if ! expected=$("$here/expected_edition.sh" $told); then
  echo "FAIL: cannot read what the probe answered as $version: ${answer@Q}"
  exit 1
fi
unknown=$(grep -m 1 'Invalid Windows version' "$scratch/probe-stderr")
if [ -n "$unknown" ]; then
  echo "FAIL: Wine does not know the Windows version $version, so it answered as its default, platform and version ${itself:-unknown}: $unknown"
  exit 1
fi
if [ "$itself" != "$stands_for" ]; then
  echo "FAIL: Wine as $version answered as platform and version '$itself', but $version stands for '$stands_for'"
  exit 1
fi
echo "Wine as $version is platform and version $itself, as $version stands for, and reports to osedition platform, major, minor, product type, code: $told"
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
  printf '%-10s %-6s %-14s "%s"\n' "$version" "$(pe_bits "$program")-bit" "$told" "$expected" \
    > "$OSEDITION_WINE_REPORT"
fi
if [ -n "$not_run" ]; then
  echo "SKIPPED: $not_run"
  exit 77
fi
[ -n "$readme" ] || exit 0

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

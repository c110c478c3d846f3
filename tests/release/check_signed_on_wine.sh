#!/bin/bash
# Runs the signed programs that check_signing.sh left in SIGNED_DIR beside
# the unsigned ones on Wine, as Windows Server 2008: each must print what
# the unsigned program prints, and that must be a text.
#   check_signed_on_wine.sh SIGNED_DIR PROGRAM32 PROGRAM64 RUNNER...
# RUNNER is the command that runs a Windows program (tools/wine/run.sh and
# its options). When a program could not run on Wine here, it fails after
# the other checks, or skips where skips are allowed (see skip in
# test-lib.sh).
set -u
signed_dir=$1 program32=$2 program64=$3
shift 3
runner=("$@")
source "$(dirname "$(realpath "$0")")/../test-lib.sh"
export OSEDITION_WINDOWS_VERSION=win2008
skipped=0
for pair in "osedition.exe $program32" "x64/osedition.exe $program64"; do
  read -r signed unsigned <<< "$pair"
  [ -s "$signed_dir/$signed" ] || { fail "no signed program $signed_dir/$signed"; continue; }
  signed_output=$("${runner[@]}" "$signed_dir/$signed" < /dev/null)
  signed_status=$?
  unsigned_output=$("${runner[@]}" "$unsigned" < /dev/null)
  unsigned_status=$?
  if [ "$signed_status" -eq 77 ] || [ "$unsigned_status" -eq 77 ]; then
    skipped=1
  elif [ "$signed_status" -ne 0 ] || [ "$signed_output" != "$unsigned_output" ] ||
       [ -z "$unsigned_output" ]; then
    fail "$signed on Wine: printed '$signed_output' (status $signed_status), the unsigned program '$unsigned_output'"
  else
    echo "$signed on Wine as win2008, signed and unsigned: '$signed_output'"
  fi
done
[ "$skipped" -eq 1 ] &&
  skip "a program could not run on Wine here (the runner said why above); the others printed what they must"
finish

#!/bin/bash
# The fixture of every Wine case: makes the Wine prefix, or brings it up
# to date, with wineboot, and so shows that Wine starts at all:
#   make_prefix.sh RUNNER...
# wineboot starts the prefix's services, which keep its output open until
# the Wine server stops; so it writes into a file, which is shown after.
set -u
source "$(dirname "$(realpath "$0")")/../test-lib.sh"
[ $# -gt 0 ] || { echo "usage: make_prefix.sh RUNNER..." >&2; exit 2; }
make_scratch
"$@" --keep-version wineboot --init < /dev/null > "$scratch/said" 2>&1
status=$?
cat "$scratch/said"
[ "$status" -eq 0 ] || { echo "FAIL: wineboot --init exited with status $status"; exit 1; }

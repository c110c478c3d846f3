#!/bin/sh
# The fixture of every Wine case: makes the Wine prefix, or brings it up
# to date, with wineboot, and so shows that Wine starts at all:
#   make_prefix.sh RUNNER...
# wineboot starts the prefix's services, which keep its output open until
# the Wine server stops; so it writes into a file, which is shown after.
log=$(mktemp) || exit 1
trap 'rm -f "$log"' EXIT
"$@" --keep-version wineboot --init < /dev/null > "$log" 2>&1
status=$?
cat "$log"
[ "$status" -eq 0 ] || echo "FAIL: wineboot --init exited with status $status"
exit "$status"

#!/bin/bash
# Ctrl-C as a new Wine prefix is made, at each of a few moments: each next
# run makes anew what the one before left half made, and a last run, to
# its end, makes it whole. PREFIX is this test's own, begun and removed
# here, so that a second run of the test begins as the first.
#   check_prefix_interrupted.sh PREFIX
set -u
here=$(dirname "$(realpath "$0")")
[ $# -eq 1 ] || { echo "usage: check_prefix_interrupted.sh PREFIX" >&2; exit 2; }
stop=$here/../../tools/wine/stop.sh
"$stop" --remove "$1" || exit 1
"$here/../checks/check_interrupted.sh" --then-passes "1 3 5" "$here/make_prefix.sh" "$1"
status=$?
"$stop" --remove "$1"
exit "$status"

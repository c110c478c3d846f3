#!/bin/bash
# The fixture of every Wine case: makes the Wine prefix PREFIX, or brings
# it up to date, with wineboot, and so shows that Wine starts at all.
#   make_prefix.sh PREFIX
# A prefix begun here is marked at once, and once made whole, marked so;
# one whose making was cut short, by Ctrl-C say, cannot be mended by
# Wine, and is made anew. A folder at PREFIX that is not one begun here is
# left as it is, and the case fails.
set -u
here=$(dirname "$(realpath "$0")")
source "$here/../test-lib.sh"
[ $# -eq 1 ] || { echo "usage: make_prefix.sh PREFIX" >&2; exit 2; }
prefix=$1
stop=$here/../../tools/wine/stop.sh
if [ -e "$prefix" ] && [ ! -e "$prefix/.made-whole" ]; then
  echo "$prefix was not made whole: making it anew"
  "$stop" --remove "$prefix" || { echo "FAIL: $prefix cannot be made anew: remove it (make clean removes build/)"; exit 1; }
fi
if [ ! -e "$prefix" ]; then
  mkdir -p "$prefix" && touch "$prefix/.osedition-prefix" || exit 1
fi
make_scratch
# wineboot leaves the prefix's services running with the server, and a
# desktop, in this script's process group: they end with this script,
# however it ends, and the first case starts them anew. They keep
# wineboot's output open until then, so it writes into a file, shown after.
at_exit() { "$stop" "$prefix"; }
"$here/../../tools/wine/run.sh" --prefix "$prefix" --keep-version wineboot --init \
  < /dev/null > "$scratch/said" 2>&1
status=$?
cat "$scratch/said"
[ "$status" -eq 0 ] || { echo "FAIL: wineboot --init exited with status $status"; exit 1; }
touch "$prefix/.made-whole"

#!/bin/bash
# The fixture of every Wine case: makes the Wine prefix PREFIX, or brings
# it up to date, with wineboot, and so shows that Wine starts at all:
#   make_prefix.sh PREFIX RUNNER...
#   make_prefix.sh --remove PREFIX
# A prefix whose making was cut short, by Ctrl-C say, lacks the mark left
# once wineboot has made it whole, and Wine cannot mend it: it is made
# anew. wineboot starts the prefix's services, which keep its output open
# until the Wine server stops; so it writes into a file, shown after.
# --remove stops the prefix's Wine server, then removes it.
set -u
here=$(dirname "$(realpath "$0")")
source "$here/../test-lib.sh"

# stop_server: PREFIX's Wine server ends, and all it serves.
stop_server() {
  (WINEPREFIX=$prefix && source "$here/../../tools/wine/environment.sh" &&
     { /usr/lib/wine/wineserver -k; /usr/lib/wine/wineserver -w; } 2> /dev/null)
}

# remove: PREFIX gone, once its Wine server, which writes into it, ends;
# and the server's folder in /tmp, which the prefix names.
remove() {
  stop_server
  local folder
  folder=$(cat "$prefix/wineserver" 2> /dev/null)
  [[ ! $folder =~ ^wine-[[:alnum:]]+$ ]] || rm -rf --one-file-system "/tmp/$folder"
  rm -rf --one-file-system "$prefix"
}

if [ "${1:-}" = --remove ] && [ $# -eq 2 ]; then
  prefix=$2
  remove
  exit
fi
[ $# -ge 2 ] || { echo "usage: make_prefix.sh PREFIX RUNNER... | --remove PREFIX" >&2; exit 2; }
prefix=$1
shift
if [ -e "$prefix" ] && [ ! -e "$prefix/.made-whole" ]; then
  echo "$prefix was not made whole: making it anew"
  remove || exit 1
fi
make_scratch
# wineboot leaves the prefix's services running with the server, and a
# desktop, in this script's process group: they end with this script,
# however it ends, and the first case starts them anew.
at_exit() { stop_server; }
"$@" --prefix "$prefix" --keep-version wineboot --init < /dev/null > "$scratch/said" 2>&1
status=$?
cat "$scratch/said"
[ "$status" -eq 0 ] || { echo "FAIL: wineboot --init exited with status $status"; exit 1; }
touch "$prefix/.made-whole"

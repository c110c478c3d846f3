#!/bin/bash
# Ends the Wine server of PREFIX, and all it serves. With --remove, then
# removes PREFIX, and the folder its server keeps in /tmp, which PREFIX
# names; only a prefix that tests/wine/make_prefix.sh began, which it
# marks, so that no other folder at that path is lost.
#   stop.sh [--remove] PREFIX
set -u
remove=0
[ "${1:-}" != --remove ] || { remove=1; shift; }
[ $# -eq 1 ] || { echo "usage: stop.sh [--remove] PREFIX" >&2; exit 2; }
prefix=$1
[ -e "$prefix" ] || exit 0
if [ "$remove" -eq 1 ] && [ ! -e "$prefix/.osedition-prefix" ]; then
  echo "stop.sh: $prefix is not a Wine prefix begun here (it has no .osedition-prefix): left as it is" >&2
  exit 1
fi
(WINEPREFIX=$prefix && source "$(dirname "$0")/environment.sh" &&
   { /usr/lib/wine/wineserver -k; /usr/lib/wine/wineserver -w; } 2> /dev/null)
[ "$remove" -eq 1 ] || exit 0
folder=$(cat "$prefix/wineserver" 2> /dev/null)
[[ ! $folder =~ ^wine-[[:alnum:]]+$ ]] || [ ! -O "/tmp/$folder" ] || rm -rf --one-file-system "/tmp/$folder"
rm -rf --one-file-system "$prefix"

#!/bin/bash
# Prints the Debian packages that tools/packages lists for each NEED, as one
# dependency list (the syntax of Build-Depends), each entry once, in the
# order they come:
#   packages-of.sh NEED...
# Exits 2, saying so, when the list has no line for a NEED, or more than one.
set -u
list=$(dirname "$0")/packages
[ $# -gt 0 ] || { echo "usage: packages-of.sh NEED..." >&2; exit 2; }
dependencies=""
for need in "$@"; do
  # Each line of the need, behind a mark that an empty line keeps too.
  line=$(need=$need awk '$1 == ENVIRON["need"] ":" { sub(/^[^:]*: */, ""); print "+" $0 }' "$list")
  if [ -z "$line" ]; then
    echo "packages-of.sh: $list lists no need '$need'" >&2
    exit 2
  elif [ "$(wc -l <<< "$line")" -ne 1 ]; then
    echo "packages-of.sh: $list lists the need '$need' more than once" >&2
    exit 2
  fi
  dependencies+=${dependencies:+, }${line#+}
done
awk 'BEGIN { RS = ","; ORS = "" }
     { gsub(/^[ \n]+|[ \n]+$/, "") }
     $0 != "" && !seen[$0]++ { print (printed++ ? ", " : "") $0 }
     END { print "\n" }' <<< "$dependencies"

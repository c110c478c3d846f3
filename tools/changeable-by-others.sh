#!/bin/bash
# Says whether another user than this one and root could rename, replace or
# write into a folder, or any folder above it:
#   changeable-by-others.sh FOLDER
# Prints, for the first such folder from FOLDER up to /, why: that it
# belongs to another user, or that it sits in a folder that others may
# write into and that is not sticky (in a sticky one, as /tmp is, only an
# entry's owner may move it); prints nothing where there is none. FOLDER
# is made whole with realpath first, so that no link is left on the way.
# Root is the owner of /: in a user namespace, whom every user outside it
# shows as. Exits 2 where FOLDER cannot be read.
set -u
[[ $# -eq 1 && -n $1 ]] || { echo "usage: changeable-by-others.sh FOLDER" >&2; exit 2; }
folder=$(realpath -e -- "$1") || exit 2
# The folder and each above it, up to /, then their owners and modes, with
# one stat.
chain=()
while :; do
  chain+=("$folder")
  [ "$folder" != / ] || break
  folder=${folder%/*}
  folder=${folder:-/}
done
owners=() names=() modes=()
while read -r owner name mode; do
  owners+=("$owner") names+=("$name") modes+=("$mode")
done < <(stat -c '%u %U %a' -- "${chain[@]}")
count=${#chain[@]}
[ ${#owners[@]} -eq "$count" ] || exit 2
system=${owners[count - 1]}
for ((i = 0; i < count; i++)); do
  if [ "${owners[i]}" != "$EUID" ] && [ "${owners[i]}" != "$system" ]; then
    echo "${chain[i]} belongs to ${names[i]}"
    exit 0
  fi
  ((i + 1 < count)) || exit 0
  mode=${modes[i + 1]}
  if (( (8#$mode & 8#022) != 0 && (8#$mode & 8#1000) == 0 )); then
    echo "${chain[i]} sits in ${chain[i + 1]}, which others may write into (mode $mode)"
    exit 0
  fi
done

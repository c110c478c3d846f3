#!/bin/bash
# Says whether another user than this one and root could change a folder:
#   changeable-by-others.sh FOLDER
#   changeable-by-others.sh --within FOLDER
# The first form looks at FOLDER and each folder above it, up to /: one
# that belongs to another user, or that sits in a folder that others may
# write into and that is not sticky (in a sticky one, as /tmp is, only an
# entry's owner may move it), could be renamed or replaced. --within looks
# also at everything in FOLDER, which must all be this user's and, links
# aside (a link's own mode means nothing), not writable by others; and,
# where FOLDER/.git is a file (a git worktree's), at the repository it
# names, in the same ways: git reads its configuration and runs its hooks.
# Prints why for the first such path found, or "none" where there is none,
# and exits 0. Exits 2 where it cannot tell: where FOLDER cannot be read,
# or its path holds a control character (a shell taking it from a command
# would drop a line break at its end, and so name another folder).
# FOLDER is made whole with realpath first, so that no link is left on the
# way. Root is the owner of /: in a user namespace, whom every user outside
# it shows as.
set -u
within=""
[ "${1:-}" != --within ] || { within=1; shift; }
if [ $# -ne 1 ] || [ -z "$1" ]; then
  echo "usage: changeable-by-others.sh [--within] FOLDER" >&2
  exit 2
fi
system=$(stat -c %u /) || exit 2

# whole PATH: sets folder to PATH made whole by realpath.
whole() {
  folder=$(realpath -e -- "$1" && echo .) || exit 2
  folder=${folder%$'\n.'}
  if [[ $folder == *[[:cntrl:]]* ]]; then
    echo "changeable-by-others.sh: the path of ${1@Q} holds a control character" >&2
    exit 2
  fi
}

# check_way FOLDER: FOLDER and each folder above it, up to /, with their
# owners and modes from one stat.
check_way() {
  local folder=$1 way=() owners=() names=() modes=() owner mode name count i
  while :; do
    way+=("$folder")
    [ "$folder" != / ] || break
    folder=${folder%/*}
    folder=${folder:-/}
  done
  while read -r owner mode name; do
    owners+=("$owner") modes+=("$mode") names+=("$name")
  done < <(stat -c '%u %a %U' -- "${way[@]}")
  count=${#way[@]}
  [ ${#owners[@]} -eq "$count" ] || exit 2
  for ((i = 0; i < count; i++)); do
    if [ "${owners[i]}" != "$EUID" ] && [ "${owners[i]}" != "$system" ]; then
      echo "${way[i]} belongs to ${names[i]}"
      exit 0
    fi
    ((i + 1 < count)) || return 0
    mode=${modes[i + 1]}
    if (( (8#$mode & 8#022) != 0 && (8#$mode & 8#1000) == 0 )); then
      echo "${way[i]} sits in ${way[i + 1]}, which others may write into (mode $mode)"
      exit 0
    fi
  done
}

# check_within FOLDER: the first path in FOLDER of another user's, or that
# others may write into.
check_within() {
  local found
  found=$(find "$1" ! -user "$EUID" -printf '%p belongs to %u\n' -quit -o \
    ! -type l -perm /022 -printf '%p may be written into by others (mode %m)\n' -quit) || exit 2
  [ -z "$found" ] || { echo "$found"; exit 0; }
}

whole "$1"
check_way "$folder"
if [ -n "$within" ]; then
  check_within "$folder"
  if [ -f "$folder/.git" ]; then
    # git takes the repository from the .git file, not from the caller's
    # GIT_ variables.
    while read -r variable; do unset "$variable"; done < <(compgen -e | grep '^GIT_')
    repository=$(git -C "$folder" rev-parse --path-format=absolute --git-dir --git-common-dir) || exit 2
    mapfile -t repository <<< "$repository"
    for path in "${repository[@]}"; do
      whole "$path"
      check_way "$folder"
      check_within "$folder"
    done
  fi
fi
echo none

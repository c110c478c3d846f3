#!/bin/bash
# Empties the checkout's build/, but for its lock and what another file
# system holds: a mount point below build/ is left as it is, with all it
# holds, and named on stderr. The mount points are read from the kernel's
# list; rm --one-file-system and find -xdev compare devices, and so would
# empty a folder bound from the same file system.
#   clean.sh    (in the checkout)
set -euo pipefail
build=$(pwd -P && echo .)
build=${build%$'\n.'}/build
if [ ! -d "$build" ] || [ -L "$build" ]; then
  echo "clean.sh: no build/ folder here" >&2
  exit 1
fi

# The mount points below build/, as /proc/self/mountinfo names them (its
# fifth field, with a blank, tab, line break or backslash written in
# octal, as \040).
mounts=()
while read -r _ _ _ _ point _; do
  printf -v point '%b' "$point"
  [[ $point != "$build"/* ]] || mounts+=("$point")
done < /proc/self/mountinfo

# empty_folder FOLDER: removes what FOLDER holds, but the lock, a mount
# point and the folders on the way to one.
empty_folder() {
  local entry mount
  for entry in "$1"/*; do
    [ "$entry" != "$build/make.lock" ] || continue
    for mount in "${mounts[@]}"; do
      if [ "$mount" = "$entry" ]; then
        echo "make clean: left build/${entry#"$build"/} as it is: a mount point (umount it, and make clean removes it)" >&2
        continue 2
      elif [[ $mount == "$entry"/* ]]; then
        empty_folder "$entry"
        continue 2
      fi
    done
    rm -rf -- "$entry"
  done
}
shopt -s dotglob nullglob
empty_folder "$build"

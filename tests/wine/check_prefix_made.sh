#!/bin/bash
# When a Wine prefix counts as made, so that make test says it will create
# one only where it will: wine_prefix_made (tools/wine/wine-env.sh) on
# prefixes of marker files alone, with fake Wine loaders, in a scratch
# folder of its own inside FOLDER:
#   check_prefix_made.sh FOLDER
# A prefix is made when its marker names this Wine, and says it has its
# 32-bit half, or has none where 32-bit Wine does not start.
set -u
here=$(dirname "$(realpath "$0")")
source "$here/../test-lib.sh"
make_scratch "$1"
printf '#!/bin/sh\necho wine-8.0\n' > "$scratch/wine64"
# shellcheck disable=SC2016 # a script written out, expanded when it runs
printf '#!/bin/sh\n[ -f "$(dirname "$0")/i386-starts" ]\n' > "$scratch/wine"
chmod +x "$scratch/wine64" "$scratch/wine"

# name | the marker's lines (none: no marker), parted by ~ | whether
#   32-bit Wine starts | made or not made
cases=(
  "no marker|none|yes|not made"
  "an empty folder's marker, cut short|creating|yes|not made"
  "another Wine's|wine-7.0~32-bit half: yes|yes|not made"
  "this Wine's, with its 32-bit half|wine-8.0~32-bit half: yes|yes|made"
  "this Wine's, without its 32-bit half, which can be made now|wine-8.0~32-bit half: no|yes|not made"
  "this Wine's, without its 32-bit half, where 32-bit Wine does not start|wine-8.0~32-bit half: no|no|made"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name marker starts expected <<< "$case"
  prefix=$scratch/prefix
  rm -rf "$prefix" "$scratch/i386-starts"
  mkdir "$prefix" || exit 1
  [ "$marker" = none ] || tr '~' '\n' <<< "$marker" > "$prefix/.osedition-prefix"
  [ "$starts" = no ] || touch "$scratch/i386-starts"
  got=$(
    source "$here/../../tools/wine/wine-env.sh"
    WINE64_LOADER=$scratch/wine64 WINE32_LOADER=$scratch/wine
    wine_use_prefix "$prefix"
    if wine_prefix_made; then echo made; else echo "not made"; fi
  )
  if [ "$got" != "$expected" ]; then
    fail "$name: $got, expected $expected"
  else
    echo "$name: $got"
  fi
done
finish

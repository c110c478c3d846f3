#!/bin/bash
# Configures a preset, as cmake --preset PRESET [-B FOLDER] [OPTION...] does,
# also in a checkout copied with its build folder: CMake refuses a cache
# that the configuration of another folder wrote, so such a cache is set
# aside (--fresh) and the preset configured anew.
#   configure.sh PRESET [-B FOLDER] [OPTION...]
set -u
cd "$(dirname "$0")/.." || exit 1
preset=$1
shift
folder=build/$preset
[ "${1:-}" = -B ] && folder=$2
fresh=()
cache=$folder/CMakeCache.txt
if [ -f "$cache" ]; then
  written_in=$(sed -n 's/^CMAKE_CACHEFILE_DIR:INTERNAL=//p' "$cache")
  if [ "$written_in" != "$(realpath "$folder")" ]; then
    echo "configure: $cache was written in $written_in; configuring $preset anew"
    fresh=(--fresh)
  fi
fi
cmake --preset "$preset" "${fresh[@]}" "$@" > /dev/null

#!/bin/bash
# Builds the program of one preset from clean in a folder of another name
# and depth than the preset's own, and checks that it is byte for byte the
# program PROGRAM that the preset built: no link timestamp and no build
# path may reach the binary.
#   check_reproducible.sh SOURCE_DIR PRESET PROGRAM FOLDER
# The build goes to a new folder inside FOLDER, removed when the two agree
# and kept for a look when they differ. A missing or empty program, on
# either side, fails the check.
set -u
source_dir=$1 preset=$2 program=$3 folder=$4
[ -s "$program" ] || { echo "FAIL: $program is missing or empty"; exit 1; }
mkdir -p "$folder" && scratch=$(mktemp -d "$folder/builds.XXXXXX") || exit 1
build=$scratch/another/build-folder
cmake -S "$source_dir" --preset "$preset" -B "$build" >/dev/null || exit 1
cmake --build "$build" --target osedition >/dev/null || exit 1
[ -s "$build/osedition.exe" ] || { echo "FAIL: the build in $build left no program"; exit 1; }
a=$(sha256sum < "$program")
b=$(sha256sum < "$build/osedition.exe")
echo "$preset build:       ${a%% *}"
echo "$preset clean build: ${b%% *}"
if [ "$a" != "$b" ]; then
  echo "FAIL: the two builds differ:"
  cmp -l "$program" "$build/osedition.exe" | head -5
  exit 1
fi
rm -rf "$scratch"
echo PASS

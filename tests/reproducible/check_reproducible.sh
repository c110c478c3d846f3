#!/bin/bash
# Builds the program of one preset twice from clean, in two folders of
# different names and depths, and checks that the two are byte-identical:
# no link timestamp and no build path may reach the binary.
#   check_reproducible.sh SOURCE_DIR PRESET FOLDER
# The builds go to a new folder inside FOLDER, removed when they agree and
# kept for a look when they differ.
set -u
source_dir=$1 preset=$2 folder=$3
mkdir -p "$folder" && scratch=$(mktemp -d "$folder/builds.XXXXXX") || exit 1
first=$scratch/first
second=$scratch/another/build-folder
for build in "$first" "$second"; do
  cmake -S "$source_dir" --preset "$preset" -B "$build" >/dev/null || exit 1
  cmake --build "$build" --target osedition >/dev/null || exit 1
done
a=$(sha256sum < "$first/osedition.exe")
b=$(sha256sum < "$second/osedition.exe")
echo "$preset first build:  ${a%% *}"
echo "$preset second build: ${b%% *}"
if [ "$a" != "$b" ]; then
  echo "FAIL: the two builds differ:"
  cmp -l "$first/osedition.exe" "$second/osedition.exe" | head -5
  exit 1
fi
rm -rf "$scratch"
echo PASS

#!/bin/bash
# Builds the program of one preset twice from clean, in two folders of
# different names and depths, and checks that the two are byte-identical:
# no link timestamp and no build path may reach the binary.
#   check_reproducible.sh SOURCE_DIR PRESET SCRATCH_DIR
set -u
source_dir=$1 preset=$2 scratch=$3
rm -rf "$scratch"
first=$scratch/first
second=$scratch/another/build-folder
for folder in "$first" "$second"; do
  cmake -S "$source_dir" --preset "$preset" -B "$folder" >/dev/null || exit 1
  cmake --build "$folder" --target osedition >/dev/null || exit 1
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

#!/bin/bash
# Checks that the program is small beside a program that does nothing:
#   check_size.sh PROGRAM EMPTY_PROGRAM MAX_RATIO
# PROGRAM may be at most MAX_RATIO times EMPTY_PROGRAM's size. A missing
# or empty program fails the check.
set -u
program=$1 empty=$2 max_ratio=$3
[[ $max_ratio =~ ^[0-9]+(\.[0-9]+)?$ ]] || { echo "FAIL: the largest ratio is a number, not '$max_ratio'"; exit 1; }
for file in "$program" "$empty"; do
  [[ -f $file && -s $file ]] || { echo "FAIL: $file is missing or empty"; exit 1; }
done
program_size=$(stat -c %s "$program")
empty_size=$(stat -c %s "$empty")
ratio=$(awk -v p="$program_size" -v e="$empty_size" 'BEGIN { printf "%.3f", p / e }')
echo "osedition: $program_size bytes; empty program: $empty_size bytes; ratio $ratio (at most $max_ratio)"
awk -v r="$ratio" -v m="$max_ratio" 'BEGIN { exit !(r <= m) }' || { echo "FAIL: too large"; exit 1; }
echo PASS

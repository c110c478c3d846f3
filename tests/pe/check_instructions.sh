#!/bin/bash
# The 32-bit program runs on every CPU that Windows XP runs on, Pentium
# and Pentium MMX, AMD K6 and VIA C3 among them: its code, start-up
# included, holds no instruction that the Pentium lacks:
#   check_instructions.sh OBJDUMP PROGRAM.exe
# objdump disassembles it; what the Pentium Pro and later brought fails,
# each named with its address: CMOVcc and FCMOVcc, FCOMI and FUCOMI, the
# long NOPs, UD2, RDPMC, SYSENTER and SYSEXIT, FXSAVE and FXRSTOR, ENDBR32,
# the fences, PREFETCH and the non-temporal moves, and every use of an
# MMX or SSE register.
set -u
objdump=$1 program=$2
source "$(dirname "$(realpath "$0")")/../test-lib.sh"
code=$("$objdump" -d "$program") || { echo "FAIL: $objdump cannot read $program"; exit 1; }
count=$(awk -F '\t' 'NF >= 3' <<< "$code" | wc -l)
[ "$count" -gt 0 ] || { echo "FAIL: $objdump found no instructions in $program"; exit 1; }
later=$(awk -F '\t' 'NF >= 3 {
    split($3, words, " ")
    if (words[1] ~ /^(cmov|fcmov|fcomi|fucomi|nopw|nopl|ud2|rdpmc|sysenter|sysexit|fxsave|fxrstor|endbr|[lms]fence|prefetch|movnt|clflush)/ ||
        $3 ~ /%x?mm[0-9]/)
      print $1 " " $3
  }' <<< "$code")
if [ -n "$later" ]; then
  while IFS= read -r line; do fail "an instruction the Pentium lacks, at $line"; done <<< "$later"
else
  echo "$count instructions, each one the Pentium has"
fi
finish

#!/bin/bash
# Checks what a Windows build of the program promises in its PE headers:
#   check_pe_headers.sh OBJDUMP PROGRAM.exe pe32|pe32+
# the expected format (PE32 for 32-bit, PE32+ for 64-bit); the console
# subsystem; imports from KERNEL32.dll and the C run-time DLL only, with
# GetProductInfo not among them (it is resolved at run time, since Windows
# XP lacks it); a subsystem version that Windows XP accepts (XP x64 is 5.2);
# ASLR (dynamic base) and DEP (NX compatible) enabled.
set -u
objdump=$1 program=$2 format=$3
headers=$("$objdump" -p "$program") || { echo "FAIL: $objdump cannot read $program"; exit 1; }
source "$(dirname "$(realpath "$0")")/../test-lib.sh"

case $format in
  pe32) magic=010b ;;
  pe32+) magic=020b ;;
  *) echo "unknown format $format"; exit 2 ;;
esac
got_magic=$(awk '$1 == "Magic" { print $2; exit }' <<< "$headers")
[ "$got_magic" = "$magic" ] || fail "optional header magic $got_magic, expected $magic ($format)"

subsystem=$(awk '$1 == "Subsystem" { print $2; exit }' <<< "$headers")
[ "$subsystem" = 00000003 ] || fail "subsystem $subsystem, expected 00000003 (Windows CUI)"

major=$(awk '$1 == "MajorSubsystemVersion" { print $2; exit }' <<< "$headers")
minor=$(awk '$1 == "MinorSubsystemVersion" { print $2; exit }' <<< "$headers")
if [ "$format" = pe32 ]; then oldest=501; else oldest=502; fi
if ! [[ $major =~ ^[0-9]+$ && $minor =~ ^[0-9]+$ ]]; then
  fail "no subsystem version in the headers: '$major.$minor'"
elif [ $((10#$major * 100 + 10#$minor)) -gt "$oldest" ]; then
  fail "subsystem version $major.$minor: Windows XP refuses to load it"
fi

dlls=$(awk '/DLL Name:/ { print tolower($3) }' <<< "$headers" | sort -u | tr '\n' ' ')
[ "$dlls" = "kernel32.dll msvcrt.dll " ] || fail "imports from $dlls, expected kernel32.dll msvcrt.dll only"
if grep -q 'GetProductInfo' <<< "$headers"; then
  fail "GetProductInfo is imported; it must be resolved at run time"
fi

characteristics=$(awk '$1 == "DllCharacteristics" { print $2; exit }' <<< "$headers")
value=$((16#${characteristics:-0}))
(( value & 0x40 )) || fail "DllCharacteristics $characteristics: no dynamic base (ASLR)"
(( value & 0x100 )) || fail "DllCharacteristics $characteristics: not NX compatible (DEP)"

[ "$failures" -eq 0 ] || exit 1
echo "PASS: $format, console $major.$minor, imports $dlls, DllCharacteristics $characteristics"

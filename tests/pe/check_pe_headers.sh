#!/bin/bash
# Checks what a Windows build of the program promises in its PE headers:
#   check_pe_headers.sh OBJDUMP PROGRAM.exe pe32|pe32+ IMPORTS
# the expected format (PE32 for 32-bit, PE32+ for 64-bit); the console
# subsystem; exactly the imports that the file IMPORTS lists, a DLL and a
# function a line ('#' starts a comment), each of which Windows XP has, so
# that a call of a later function fails here, naming it, and not on the
# oldest systems the program promises to run on (GetProductInfo is not
# among them: it is resolved at run time); a subsystem version that Windows
# XP accepts (XP x64 is 5.2); ASLR (dynamic base) and DEP (NX compatible)
# enabled.
set -u
objdump=$1 program=$2 format=$3 imports=${4:-}
[ -f "$imports" ] || { echo "FAIL: no list of imports ${imports}"; exit 1; }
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

# The import table, "dll function" a line, sorted: every entry of a DLL's
# list, by its name, or, where it is imported by ordinal alone (objdump
# names it <none>), as "ordinal N", which no list of imports names.
imported=$(awk '
  /^The Import Tables/ { table = 1; next }
  table && /^[^ \t]/ { table = 0 }
  table && /^\tDLL Name: / { dll = tolower($3); next }
  table && dll != "" && /^\t[0-9a-f]+\t/ { print dll, ($NF == "<none>" ? "ordinal " $2 : $NF) }' <<< "$headers" | sort)
pinned=$(grep -v '^#' "$imports" | sort)
[ -n "$imported" ] || fail "no imports found in $program"
extra=$(comm -23 <(echo "$imported") <(echo "$pinned") | tr '\n' ',' | sed 's/,$//; s/,/, /g')
gone=$(comm -13 <(echo "$imported") <(echo "$pinned") | tr '\n' ',' | sed 's/,$//; s/,/, /g')
[ -z "$extra" ] || fail "imports $extra, which $imports does not list: the oldest Windows it promises to run on may lack them"
[ -z "$gone" ] || fail "no longer imports $gone, which $imports lists: take them out of it"
dlls=$(cut -d' ' -f1 <<< "$imported" | sort -u | paste -sd' ')

characteristics=$(awk '$1 == "DllCharacteristics" { print $2; exit }' <<< "$headers")
value=$((16#${characteristics:-0}))
(( value & 0x40 )) || fail "DllCharacteristics $characteristics: no dynamic base (ASLR)"
(( value & 0x100 )) || fail "DllCharacteristics $characteristics: not NX compatible (DEP)"

[ "$failures" -eq 0 ] || exit 1
echo "PASS: $format, console $major.$minor, the $(wc -l <<< "$imported") imports that $(basename "$imports") lists, from $dlls, DllCharacteristics $characteristics"

#!/bin/bash
# Checks what a Windows build of the program promises in its PE headers:
#   check_pe_headers.sh OBJDUMP PROGRAM.exe pe32|pe32+ IMPORTS
# the expected format (PE32 for 32-bit, PE32+ for 64-bit); the console
# subsystem; exactly the imports that the file IMPORTS lists, a DLL and a
# function a line ('#' starts a comment), each of which Windows XP has, so
# that a call of a later function fails here, naming it, and not on the
# oldest systems the program promises to run on (GetProductInfo is not
# among them: it is resolved at run time); exactly the Windows versions
# the headers ask for, which README.md's "Where it runs" states (4.0 for the
# 32-bit program; 5.2, XP x64's, for the subsystem of the 64-bit one), so
# that a linker that writes others fails here, not the README's word; ASLR
# (dynamic base) and DEP (NX compatible) enabled.
set -u
objdump=$1 program=$2 format=$3 imports=${4:-}
[ -f "$imports" ] || { echo "FAIL: no list of imports ${imports}"; exit 1; }
headers=$("$objdump" -p "$program") || { echo "FAIL: $objdump cannot read $program"; exit 1; }
[ -n "$headers" ] || { echo "FAIL: $objdump printed no headers of $program"; exit 1; }
source "$(dirname "$(realpath "$0")")/../test-lib.sh"

# header_field NAME: the value objdump gives the header field NAME.
header_field() {
  awk -v name="$1" '$1 == name { print $2; exit }' <<< "$headers"
}

# The optional header's magic, and the operating system and subsystem
# versions the headers ask for, as "MAJOR.MINOR MAJOR.MINOR".
case $format in
  pe32) magic=010b asks_for="4.0 4.0" ;;
  pe32+) magic=020b asks_for="4.0 5.2" ;;
  *) echo "unknown format $format"; exit 2 ;;
esac
got_magic=$(header_field Magic)
[ "$got_magic" = "$magic" ] || fail "optional header magic $got_magic, expected $magic ($format)"

subsystem=$(header_field Subsystem)
[ "$subsystem" = 00000003 ] || fail "subsystem $subsystem, expected 00000003 (Windows CUI)"
os_version=$(header_field MajorOSystemVersion).$(header_field MinorOSystemVersion)
subsystem_version=$(header_field MajorSubsystemVersion).$(header_field MinorSubsystemVersion)
[ "$os_version $subsystem_version" = "$asks_for" ] ||
  fail "the headers ask for operating system $os_version and subsystem $subsystem_version, expected ${asks_for% *} and ${asks_for#* }, as README.md's \"Where it runs\" says: change both together"

# The import table, "dll function" a line, sorted: every entry of a DLL's
# list, by its name, or, where it is imported by ordinal alone, as
# "ordinal N", which no list of imports names. Debian 12's objdump
# (binutils 2.40) writes an entry as "vma hint name", or "vma ordinal
# <none>"; Debian 13's (2.44) as "vma ordinal hint name", the ordinal
# <none> for a name; each under a header line that names its columns.
imported=$(awk '
  /^The Import Tables/ { table = 1; next }
  table && /^[^ \t]/ { table = 0 }
  table && /^\tDLL Name: / { dll = tolower($3); next }
  table && /^\tvma: / { ordinals = index($0, "Ordinal") > 0; next }
  table && dll != "" && /^\t[0-9a-f]+[ \t]/ {
    if (ordinals) print dll, ($2 == "<none>" ? $4 : "ordinal " $2)
    else print dll, ($NF == "<none>" ? "ordinal " $2 : $NF)
  }' <<< "$headers" | sort)
pinned=$(grep -a -v '^#' "$imports" | sort)
[ -n "$imported" ] || fail "no imports found in $program"
extra=$(comm -23 <(echo "$imported") <(echo "$pinned") | tr '\n' ',' | sed 's/,$//; s/,/, /g')
gone=$(comm -13 <(echo "$imported") <(echo "$pinned") | tr '\n' ',' | sed 's/,$//; s/,/, /g')
[ -z "$extra" ] || fail "imports $extra, which $imports does not list: the oldest Windows it promises to run on may lack them"
[ -z "$gone" ] || fail "no longer imports $gone, which $imports lists: take them out of it"
dlls=$(cut -d' ' -f1 <<< "$imported" | sort -u | paste -sd' ')

characteristics=$(header_field DllCharacteristics)
value=$((16#${characteristics:-0}))
(( value & 0x40 )) || fail "DllCharacteristics $characteristics: no dynamic base (ASLR)"
(( value & 0x100 )) || fail "DllCharacteristics $characteristics: not NX compatible (DEP)"

[ "$failures" -eq 0 ] || exit 1
echo "PASS: $format, console, operating system $os_version and subsystem $subsystem_version, the $(wc -l <<< "$imported") imports that $(basename "$imports") lists, from $dlls, DllCharacteristics $characteristics"

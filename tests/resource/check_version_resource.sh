#!/bin/bash
# Checks the version resource of a Windows build of the program:
#   check_version_resource.sh VERSION PROBE PROGRAM RUNNER...
# wrestool (icoutils) lists the program's resources: the version resource
# and the manifest (see check_manifest.sh), nothing else. PROBE, run with
# RUNNER (tools/wine/run.sh and its options), reads the fields through the
# platform's version API as Explorer and PowerShell do, through the
# Translation that the resource names: a release console program's fixed
# fields (no flag, not debug nor prerelease; a Win32 program of NT; an
# application), U.S. English in Unicode, and the expected texts, both
# versions, texts and numbers, being VERSION, the project's version.
set -u
version=$1 probe=$2 program=$3
shift 3
runner=("$@")
source "$(dirname "$(realpath "$0")")/../test-lib.sh"

listing=$(wrestool -l "$program") || { echo "FAIL: wrestool cannot read $program"; exit 1; }
echo "$listing"
types=$(grep -a -o -- '--type=[0-9]*' <<< "$listing" | sort -u | tr '\n' ' ')
[ "$types" = "--type=16 --type=24 " ] ||
  fail "resource types $types, expected the version resource (16) and the manifest (24)"

# 1.0.0 is 1.0.0.0 in the fixed part's four numbers.
IFS=. read -r major minor patch tweak <<< "$version"
numbers=${major:-0}.${minor:-0}.${patch:-0}.${tweak:-0}
expected="FileVersionNumber=$numbers
ProductVersionNumber=$numbers
FileFlags=0x0
FileOS=0x00040004
FileType=1
Translation=040904B0
FileDescription=Prints the edition of Windows Vista or Server 2008
FileVersion=$version
InternalName=osedition
LegalCopyright=Copyright (c) 2026 the osedition developers. MIT License.
OriginalFilename=osedition.exe
ProductName=osedition
ProductVersion=$version"

# The probe runs beside the program and names it without a path, which
# Wine resolves in the program's folder; as Windows XP, the oldest Windows
# the program runs on, reads it.
got=$(cd "$(dirname "$program")" &&
      "${runner[@]}" --windows winxp "$probe" "$(basename "$program")" < /dev/null)
status=$?
[ "$status" -eq 77 ] && skip "the probe cannot run on Wine here (the runner said why above)"
got=${got//$'\r'/}
[ "$status" -eq 0 ] || fail "the probe exited with status $status"
if [ "$got" != "$expected" ]; then
  fail "the version resource differs (- expected, + read):"
  diff -u <(echo "$expected") <(echo "$got") | tail -n +3
fi
echo "$got"
finish

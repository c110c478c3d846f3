#!/bin/bash
# Checks the application manifest of a Windows build of the program:
#   check_manifest.sh PROBE PROGRAM RUNNER...
# wrestool (icoutils) takes it out of PROGRAM: one manifest resource, with
# the ID Windows reads when it starts a program (1), UTF-8 text with no NUL
# byte. xmllint reads it as
# XML: well-formed; an asm.v1 assembly of manifestVersion 1.0; a trustInfo
# whose namespace, urn:schemas-microsoft-com:asm.v3, is declared exactly
# once in the whole manifest, on trustInfo itself (XP rejects a trustInfo
# without it, and XP SP2 fails on one declared twice); that asks for
# asInvoker with uiAccess false; and nothing else that the side-by-side
# loader would refuse or go looking for: no element but those, no
# dependency on another assembly, no supportedOS list (so that every
# Windows reports its version to the program as before), no attribute but
# theirs, and an assemblyIdentity, if there is one, as Windows requires
# it: right under assembly, of type win32, with a name and a version of
# four numbers, and no other attribute than a processorArchitecture of
# x86, amd64 or *, a publicKeyToken and a language. PROBE, run
# with RUNNER (tools/wine/run.sh and its options), reads the execution
# level back as Windows does when it starts the program.
set -u
probe=$1 program=$2
shift 2
runner=("$@")
source "$(dirname "$(realpath "$0")")/../test-lib.sh"
v1=urn:schemas-microsoft-com:asm.v1
v3=urn:schemas-microsoft-com:asm.v3

listing=$(wrestool -l --type=24 "$program") || { echo "FAIL: wrestool cannot read $program"; exit 1; }
echo "$listing"
names=$(grep -a -o -- '--name=[^ ]*' <<< "$listing" | tr '\n' ' ')
[ "$names" = "--name=1 " ] || { echo "FAIL: manifest resources $names, expected one, with the ID 1"; exit 1; }
# Read as the bytes it is: a manifest in UTF-16, or with NUL bytes after
# it, is not the UTF-8 text it declares, and $(...) would drop its NULs.
make_scratch "${TMPDIR:-/tmp}"
wrestool -x --raw --type=24 --name=1 "$program" > "$scratch/manifest" ||
  { echo "FAIL: wrestool cannot take the manifest out of $program"; exit 1; }
[ -s "$scratch/manifest" ] || { echo "FAIL: the manifest resource is empty"; exit 1; }
not_text=$(not_text "$scratch/manifest")
[ -z "$not_text" ] || { echo "FAIL: the manifest is not UTF-8 text ($not_text): '$(visible < "$scratch/manifest")'"; exit 1; }
manifest=$(cat "$scratch/manifest")
echo "$manifest"
xmllint --noout - <<< "$manifest" || { echo "FAIL: the manifest is not well-formed XML"; exit 1; }

# xpath EXPRESSION: the expression's value in the manifest, as text.
xpath() { xmllint --xpath "$1" - <<< "$manifest" 2>/dev/null; }
trust="/*[local-name()='assembly']/*[local-name()='trustInfo']"
level="$trust/*[local-name()='security']/*[local-name()='requestedPrivileges']/*[local-name()='requestedExecutionLevel']"

# The elements and attributes it may hold, as a test of an element's or
# attribute's local name.
allowed_elements="local-name()='assembly' or local-name()='assemblyIdentity' or local-name()='trustInfo' or local-name()='security' or local-name()='requestedPrivileges' or local-name()='requestedExecutionLevel'"
identity="/*/*[local-name()='assemblyIdentity']"
identity_attributes="local-name()='type' or local-name()='name' or local-name()='version' or local-name()='processorArchitecture' or local-name()='publicKeyToken' or local-name()='language'"
# name|XPath expression|expected value
checks=(
  "elements other than the asInvoker request's (the first named)|concat(count(//*[not($allowed_elements)]), ' ', name(//*[not($allowed_elements)][1]))|0 "
  "attributes of the assembly|concat(count(/*/@*), ' ', name(/*/@*[1]))|1 manifestVersion"
  "attributes of the level|count($level/@*)|2"
  "attributes of trustInfo, security and requestedPrivileges|count($trust/@*) + count($trust/*/@*) + count($trust/*/*/@*)|0"
  "elements each once|concat(count(//*[local-name()='security']), count(//*[local-name()='requestedPrivileges']))|11"
  "assemblyIdentity elements not right under assembly, or more than one|concat(count(//*[local-name()='assemblyIdentity']) - count($identity), ' ', count($identity) > 1)|0 false"
  "an assemblyIdentity not of type win32, or without a name|count(${identity}[not(@type = 'win32') or string(@name) = ''])|0"
  "an assemblyIdentity without a version of four numbers|count(${identity}[not(translate(@version, '0123456789', '') = '...' and not(contains(concat('.', @version, '.'), '..')))])|0"
  "an assemblyIdentity of another processorArchitecture than x86, amd64 or *|count(${identity}[@processorArchitecture and not(@processorArchitecture = 'x86' or @processorArchitecture = 'amd64' or @processorArchitecture = '*')])|0"
  "attributes of an assemblyIdentity but its own (the first named)|concat(count($identity/@*[not($identity_attributes)]), ' ', name($identity/@*[not($identity_attributes)][1]))|0 "
  "the root element|concat(namespace-uri(/*), ' ', local-name(/*), ' ', /*/@manifestVersion)|$v1 assembly 1.0"
  "trustInfo elements|count(//*[local-name()='trustInfo'])|1"
  "trustInfo's namespace|namespace-uri($trust)|$v3"
  "namespaces of asm.v3 on trustInfo|count($trust/namespace::*[. = '$v3'])|1"
  "namespaces of asm.v3 on the assembly|count(/*/namespace::*[. = '$v3'])|0"
  "requestedExecutionLevel elements|count(//*[local-name()='requestedExecutionLevel'])|1"
  "the level's namespace|namespace-uri($level)|$v3"
  "the level|string($level/@level)|asInvoker"
  "uiAccess|string($level/@uiAccess)|false"
)
for check in "${checks[@]}"; do
  IFS='|' read -r name expression expected <<< "$check"
  got=$(xpath "$expression")
  [ "$got" = "$expected" ] || fail "$name: got '$got', expected '$expected'"
done
# XPath cannot see a declaration repeated on an element inside trustInfo;
# the text can.
declarations=$(grep -a -oE "xmlns(:[A-Za-z0-9_.-]+)?[[:space:]]*=[[:space:]]*[\"']${v3}[\"']" <<< "$manifest" | wc -l)
[ "$declarations" -eq 1 ] || fail "the namespace $v3 is declared $declarations times, expected once"

# As Windows Vista reads it when it starts the program.
got=$(cd "$(dirname "$program")" && "${runner[@]}" --windows vista "$probe" "$(basename "$program")" < /dev/null)
status=$?
[ "$status" -eq 77 ] && skip "the probe cannot run on Wine here (the runner said why above)"
got=${got//$'\r'/}
[ "$status" -eq 0 ] || fail "the probe exited with status $status"
if [ "$got" = "RunLevel=asInvoker UiAccess=0" ]; then
  echo "read back through Wine as Vista: $got"
else
  fail "read back through Wine as Vista: '$got', expected 'RunLevel=asInvoker UiAccess=0'"
fi
finish

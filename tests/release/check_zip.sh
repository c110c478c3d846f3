#!/bin/bash
# The release zip as Explorer's zip folders read it, from Windows XP on:
#   check_zip.sh ZIP VERSION
# Its name carries the project's version, VERSION; each entry is stored
# or deflated, the only methods they open, is not encrypted, and has no
# MS-DOS attribute, such as read-only or hidden, that Explorer would carry
# over to the unpacked file.
set -u
source "$(dirname "$(realpath "$0")")/../test-lib.sh"
zip=$1 version=$2
[ "$(basename "$zip")" = "osedition-$version-windows.zip" ] ||
  fail "the zip is named $(basename "$zip"), not osedition-$version-windows.zip"
details=$(unzip -Zv "$zip") || { echo "FAIL: unzip cannot read $zip"; exit 1; }
entries=$(awk '
  /^Central directory entry #/ { entry++ }
  entry && !(entry in name) && /^  [^ ]/ && !/:/ { name[entry] = substr($0, 3) }
  entry && /compression method:/ { sub(/.*method: */, ""); method[entry] = $0 }
  entry && /file security status:/ { sub(/.*status: */, ""); security[entry] = $0 }
  entry && /MS-DOS file attributes/ { match($0, /\([0-9a-fA-F]+ hex\)/); dos[entry] = substr($0, RSTART + 1, 2) }
  END { for (i = 1; i <= entry; i++) printf "%s|%s|%s|%s\n", name[i], method[i], security[i], dos[i] }
' <<< "$details")
[ -n "$entries" ] || fail "no entries in $zip"
while IFS='|' read -r name method security dos; do
  case $method in
    "none (stored)" | deflated) ;;
    *) fail "$name is compressed as '$method', which Explorer cannot open: stored or deflated alone" ;;
  esac
  [ "$security" = "not encrypted" ] || fail "$name is $security"
  [ "$dos" = 00 ] || fail "$name has the MS-DOS attributes $dos (hex), which Explorer carries over to the unpacked file"
done <<< "$entries"
[ "$failures" -ne 0 ] || echo "$(basename "$zip"): $(wc -l <<< "$entries") entries, stored or deflated, without attributes"
finish

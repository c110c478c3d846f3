#!/bin/bash
# Prints what the Wine tests of the last `make test` saw, both builds side
# by side for every Windows version: what Wine reported and what osedition
# printed. A row without a result belongs to a case that failed, was
# skipped or was not run. Where no Wine case ran, it prints nothing.
set -u
cd "$(dirname "$0")/.." || exit 1
builds=(win64 win32)
reports=$(for build in "${builds[@]}"; do ls "build/$build/wine-report" 2>/dev/null; done | sort -u)
[ -n "$reports" ] || exit 0
echo "== on Wine: Windows version set, build, what Wine reported (platform"
echo "   major minor product-type product-code), what osedition printed"
for report in $reports; do
  version=${report#*-}
  version=${version%.txt}
  for build in "${builds[@]}"; do
    file=build/$build/wine-report/$report
    if [ -f "$file" ]; then
      cat "$file"
    else
      printf '%-10s %-6s %s\n' "$version" "${build#win}-bit" "no result: failed, skipped or not run"
    fi
  done
done

#!/bin/bash
# make run: builds the 32-bit program and shows it at work under Wine,
# answering as Windows Vista and as Windows Server 2008: the Wine cases of
# those two (their test preset, run), then what Wine reported beside what
# osedition printed. Fails where a case failed.
set -u
cd "$(dirname "$0")/.." || exit 1
echo "make run: the 32-bit program under Wine, as Vista and as Server 2008 (about 20 s the first time, which makes the Wine prefix; a few seconds later)"
rm -f build/win32/Testing/Temporary/LastTest*.log
cmake --preset win32 > /dev/null && cmake --build --preset run || exit 1
ctest --preset run < /dev/null
status=$?
program=build/win32/osedition.exe
echo "== make run: $program, $(stat -c %s "$program") bytes, SHA-256 $(sha256sum < "$program" | cut -c1-64)"
tools/test-report.sh win32
exit "$status"

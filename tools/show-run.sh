#!/bin/bash
# Shows a Windows build of osedition at work: its path and size, then what
# it prints on Wine answering as Windows Vista and as Windows Server 2008,
# quoted so that a trailing blank shows, with its exit status.
#   show-run.sh PROGRAM.exe
set -u
top=$(dirname "$(realpath "$0")")/..
program=$(realpath "$1")
runner=("$top/tools/wine/run-under-wine.sh" --prefix "$top/build/wine-prefix")
source "$top/tools/wine/wine-env.sh"

echo "program: $program"
echo "size:    $(stat -c %s "$program") bytes"
echo "sha256:  $(sha256sum "$program" | cut -d' ' -f1)"

if [ "$(pe_bits "$program")" = 32 ]; then
  echo "pace:    $("$top/tools/i386-pace.sh")"
fi
for version in vista win2008; do
  output=$(OSEDITION_WINDOWS_VERSION=$version "${runner[@]}" "$program")
  status=$?
  if [ "$status" -eq 77 ]; then
    echo "  cannot run it here (see above)"
    continue
  fi
  echo "  Windows version set in Wine: $version"
  echo "  osedition printed: \"$output\" (${#output} characters), exit status $status"
done

#!/bin/bash
# Shows a Windows build of osedition at work: its path and size, then what
# it prints on Wine answering as Windows Vista and as Windows Server 2008,
# quoted so that a trailing blank shows, with its exit status:
#   show-run.sh PROGRAM.exe
# Exits 1, after showing what it saw, when the program is missing, or a run
# failed or could not start (the runner says why).
set -u
top=$(dirname "$(realpath "$0")")/..
[ -f "${1:-}" ] || { echo "show-run.sh: no program ${1:-}" >&2; exit 1; }
program=$(realpath "$1")
runner=("$top/tools/wine/run-under-wine.sh" --prefix "$top/build/wine-prefix")
source "$top/tools/wine/wine-env.sh"

echo "program: $program"
echo "size:    $(stat -c %s "$program") bytes"
echo "sha256:  $(sha256sum "$program" | cut -d' ' -f1)"

if [ "$(pe_bits "$program")" = 32 ]; then
  echo "pace:    $("$top/tools/i386-pace.sh")"
fi
failed=()
for version in vista win2008; do
  output=$(OSEDITION_WINDOWS_VERSION=$version "${runner[@]}" "$program")
  status=$?
  echo "  Windows version set in Wine: $version"
  if [ "$status" -eq 77 ]; then
    echo "  osedition could not run here (the reason is above)"
    failed+=("$version: could not run")
  elif [ "$status" -ne 0 ]; then
    echo "  osedition did not run: exit status $status (the reason is above)"
    failed+=("$version: exit status $status")
  else
    echo "  osedition printed: \"$output\" (${#output} characters), exit status 0"
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: $(printf '%s; ' "${failed[@]}" | sed 's/; $//')" >&2
  exit 1
fi

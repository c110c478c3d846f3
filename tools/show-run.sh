#!/bin/bash
# Shows a Windows build of osedition at work: its path and size, then, on
# Wine answering as Windows Vista and as Windows Server 2008, what the
# platform reports (the version, the product type and the product code,
# as the version probe reads them) beside what osedition printed, quoted
# so that a trailing blank shows, its control characters escaped (a
# carriage return shows as \r), with its exit status:
#   show-run.sh PROGRAM.exe PROBE.exe
# PROBE is tests/wine/version_probe.cpp built with the same toolchain; it
# runs first, under the program's name, as Wine tells programs their
# version by name (see tools/wine/run-under-wine.sh).
# Exits 1, after showing what it saw, when the program or the probe is
# missing, when a run failed or could not start (the runner says why), and
# when osedition printed another text than the one its rules give for what
# the platform reported.
set -u
# Nothing here reads the terminal (see tools/bench.sh).
exec < /dev/null
top=$(dirname "$(realpath "$0")")/..
[ -f "${1:-}" ] || { echo "show-run.sh: no program ${1:-}" >&2; exit 1; }
[ -f "${2:-}" ] || { echo "show-run.sh: no probe ${2:-}" >&2; exit 1; }
program=$(realpath "$1")
runner=("$top/tools/wine/run-under-wine.sh" --prefix "$top/build/wine-prefix")
source "$top/tools/wine/wine-env.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$2" "$scratch/osedition.exe" || exit 1

echo "program: $program"
echo "size:    $(stat -c %s "$program") bytes"
echo "sha256:  $(sha256sum "$program" | cut -d' ' -f1)"
if [ "$(pe_bits "$program")" = 32 ]; then
  echo "pace:    $("$top/tools/i386-pace.sh")"
fi

# visible TEXT: TEXT with its control characters and backslashes written
# as sed's l command writes them (\r, \t, \033, \\), and its line ends as
# \n, so that a carriage return or an escape shows between the quotes.
visible() {
  printf '%s' "$1" | sed -n 'l 0' | awk '{ sub(/\$$/, ""); printf "%s%s", (NR > 1 ? "\\n" : ""), $0 }'
}

# platform N: the platform N, named.
platform() {
  case $1 in
    1) echo "$1 (Windows 9x)" ;;
    2) echo "$1 (NT)" ;;
    *) echo "$1" ;;
  esac
}

# product_type N: the product type N, named.
product_type() {
  case $1 in
    1) echo "$1 (workstation)" ;;
    2) echo "$1 (domain controller)" ;;
    3) echo "$1 (server)" ;;
    *) echo "$1" ;;
  esac
}

failed=()
for version in vista win2008; do
  echo "Wine set to answer as $version:"
  answer=$(OSEDITION_WINDOWS_VERSION=$version "${runner[@]}" "$scratch/osedition.exe")
  status=$?
  answer=${answer//$'\r'/}
  read -r platform major minor type code <<< "$(head -n 1 <<< "$answer")"
  # The text osedition must print, in brackets on the third line.
  expected=$(sed -n 3p <<< "$answer")
  if [ "$status" -ne 0 ] || ! [[ $code =~ ^[0-9]+$ && $expected =~ ^\[.*\]$ ]]; then
    echo "  the probe could not read what Wine reports (exit status $status; the reason is above)"
    failed+=("$version: the probe")
    continue
  fi
  expected=${expected:1:${#expected}-2}
  echo "  Wine reports:      platform $(platform "$platform"), version $major.$minor, product type $(product_type "$type"), product code $code"
  output=$("${runner[@]}" --keep-version "$program")
  status=$?
  if [ "$status" -eq 77 ]; then
    echo "  osedition could not run here (the reason is above)"
    failed+=("$version: could not run")
  elif [ "$status" -ne 0 ]; then
    echo "  osedition did not run: exit status $status (the reason is above)"
    failed+=("$version: exit status $status")
  else
    echo "  osedition printed: \"$(visible "$output")\" (${#output} characters), exit status 0"
    if [ "$output" != "$expected" ]; then
      echo "  but its rules give \"$(visible "$expected")\" for what Wine reports"
      failed+=("$version: printed \"$(visible "$output")\", not \"$(visible "$expected")\"")
    elif [ -n "$output" ] && [ "${output% }" != "$output" ]; then
      echo "  (product code $code names no edition, so osedition prints the family prefix alone)"
    fi
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: $(printf '%s; ' "${failed[@]}" | sed 's/; $//')" >&2
  exit 1
fi

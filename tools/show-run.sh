#!/bin/bash
# Shows a Windows build of osedition at work: its path and size, then, on
# Wine answering as Windows Vista and as Windows Server 2008, what the
# platform reports (the version, the product type and the product code,
# as the version probe reads them) beside what osedition printed, quoted
# so that a trailing blank shows, every byte that is not a printable
# character escaped (a carriage return shows as \r, a line end as \n, a
# NUL as \000), with its exit status:
#   show-run.sh PROGRAM.exe PROBE.exe
# PROBE is tests/wine/version_probe.cpp built with the same toolchain; it
# runs first, under the program's name, as Wine tells programs their
# version by name (see tools/wine/run-under-wine.sh).
# What osedition printed is judged as bytes: it must be the text of its
# rules, byte for byte, with no line end, and its stderr must hold nothing
# but Wine's own lines (WINE_OWN_STDERR, wine-env.sh); stderr is shown as
# it came, before the verdict.
# Exits 1, after showing what it saw, when the program or the probe is
# missing, when a run failed or could not start (the runner says why), when
# the probe's answer is not text, and when osedition printed another text
# than the one its rules give for what the platform reported, or wrote to
# stderr.
set -u
# Nothing here reads the terminal (see tools/bench.sh).
exec < /dev/null
top=$(dirname "$(realpath "$0")")/..
[ -f "${1:-}" ] || { echo "show-run.sh: no program ${1:-}" >&2; exit 1; }
[ -f "${2:-}" ] || { echo "show-run.sh: no probe ${2:-}" >&2; exit 1; }
program=$(realpath "$1")
runner=("$top/tools/wine/run-under-wine.sh" --prefix "$top/build/wine-prefix")
source "$top/tools/wine/wine-env.sh"
source "$top/tools/captured-output.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$2" "$scratch/osedition.exe" || exit 1

echo "program: $program"
echo "size:    $(stat -c %s "$program") bytes"
echo "sha256:  $(sha256sum "$program" | cut -d' ' -f1)"
if [ "$(pe_bits "$program")" = 32 ]; then
  echo "pace:    $("$top/tools/i386-pace.sh")"
fi

# escaped FILE: FILE's bytes, as C writes them in a string: a printable
# ASCII character as itself, a backslash as \\, a carriage return, a line
# end and a tab as \r, \n and \t, and any other byte in octal (\000,
# \033, \351), so that every byte shows between the quotes.
escaped() {
  od -An -v -tu1 < "$1" | LC_ALL=C awk '{
    for (i = 1; i <= NF; i++) {
      c = $i + 0
      if (c == 92) printf "\\\\"
      else if (c == 13) printf "\\r"
      else if (c == 10) printf "\\n"
      else if (c == 9) printf "\\t"
      else if (c >= 32 && c < 127) printf "%c", c
      else printf "\\%03o", c
    }
  }'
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
  OSEDITION_WINDOWS_VERSION=$version "${runner[@]}" "$scratch/osedition.exe" > "$scratch/answer"
  status=$?
  not_text=$(not_text "$scratch/answer")
  if [ -n "$not_text" ]; then
    echo "  the probe's answer is not text ($not_text): \"$(escaped "$scratch/answer")\""
    failed+=("$version: the probe")
    continue
  fi
  answer=$(tr -d '\r' < "$scratch/answer")
  read -r platform major minor type code <<< "$(head -n 1 <<< "$answer")"
  # The text osedition must print, in brackets on the third line.
  expected=$(sed -n 3p <<< "$answer")
  if [ "$status" -ne 0 ] || ! [[ $code =~ ^[0-9]+$ && $expected =~ ^\[.*\]$ ]]; then
    echo "  the probe could not read what Wine reports (exit status $status; the reason is above)"
    failed+=("$version: the probe")
    continue
  fi
  printf '%s' "${expected:1:${#expected}-2}" > "$scratch/expected"
  echo "  Wine reports:      platform $(platform "$platform"), version $major.$minor, product type $(product_type "$type"), product code $code"
  "${runner[@]}" --keep-version "$program" > "$scratch/stdout" 2> "$scratch/stderr"
  status=$?
  cat "$scratch/stderr" >&2
  if [ "$status" -eq 77 ]; then
    echo "  osedition could not run here (the reason is above)"
    failed+=("$version: could not run")
    continue
  elif [ "$status" -ne 0 ]; then
    echo "  osedition did not run: exit status $status (the reason is above)"
    failed+=("$version: exit status $status")
    continue
  fi
  printed=$(escaped "$scratch/stdout")
  foreign=$(foreign_bytes "$scratch/stderr" "$WINE_OWN_STDERR")
  echo "  osedition printed: \"$printed\" ($(wc -c < "$scratch/stdout") bytes), exit status 0"
  if ! cmp -s "$scratch/stdout" "$scratch/expected"; then
    echo "  but its rules give \"$(escaped "$scratch/expected")\" for what Wine reports"
    failed+=("$version: printed \"$printed\", not \"$(escaped "$scratch/expected")\"")
  elif [ -s "$scratch/stdout" ] && [ "$(tail -c 1 "$scratch/stdout")" = " " ]; then
    echo "  (product code $code names no edition, so osedition prints the family prefix alone)"
  fi
  if [ -n "$foreign" ]; then
    echo "  and wrote to stderr: $foreign"
    failed+=("$version: wrote to stderr: $foreign")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: $(printf '%s; ' "${failed[@]}" | sed 's/; $//')" >&2
  exit 1
fi

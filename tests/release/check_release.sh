#!/bin/bash
# Runs `make release` twice from clean and checks what it wrote:
#   check_release.sh SOURCE_DIR SCRATCH_DIR PROGRAM32 PROGRAM64
# The two runs must write byte-identical files. The zip must hold LICENSE,
# README.md, osedition.exe and x64/osedition.exe, in that order, each
# stamped with the last commit's time; its programs must be PROGRAM32 and
# PROGRAM64, the builds the other tests ran, and its README.md and LICENSE
# the source's. Beside the unpacked files, `sha256sum -c SHA256SUMS` must
# pass.
set -u
source_dir=$1 scratch=$2 program32=$3 program64=$4
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
rm -rf "$scratch"
mkdir -p "$scratch"
trap 'rm -rf "$scratch"' EXIT

for run in first second; do
  env -u MAKEFLAGS -u MAKELEVEL make -s -C "$source_dir" release DIST="$scratch/$run" \
    > "$scratch/$run.log" 2>&1 || {
    cat "$scratch/$run.log"
    echo "FAIL: make release ($run run) failed"
    exit 1
  }
done
cat "$scratch/first.log"
(cd "$scratch/first" && ls) > "$scratch/first.files"
(cd "$scratch/second" && ls) > "$scratch/second.files"
cmp -s "$scratch/first.files" "$scratch/second.files" ||
  fail "the two runs wrote different files: $(tr '\n' ' ' < "$scratch/first.files")/ $(tr '\n' ' ' < "$scratch/second.files")"
while read -r file; do
  cmp -s "$scratch/first/$file" "$scratch/second/$file" || fail "$file differs between the two runs"
done < "$scratch/first.files"

zips=("$scratch"/first/osedition-*-windows.zip)
[ ${#zips[@]} -eq 1 ] && [ -f "${zips[0]}" ] || { echo "FAIL: no single package in $(ls "$scratch/first")"; exit 1; }
zip=${zips[0]}
[ "$(sort "$scratch/first.files" | tr '\n' ' ')" = "$(printf '%s\n' SHA256SUMS "$(basename "$zip")" | sort | tr '\n' ' ')" ] ||
  fail "dist holds $(tr '\n' ' ' < "$scratch/first.files"), expected the package and SHA256SUMS"

members=$(unzip -Z1 "$zip" | tr '\n' ' ')
[ "$members" = "LICENSE README.md osedition.exe x64/osedition.exe " ] ||
  fail "the zip holds $members"
# A zip stores local time in steps of two seconds, rounding up; the package
# stores UTC.
epoch=$(git -C "$source_dir" log -1 --format=%ct)
stamp=$(TZ=UTC date -d "@$((epoch + epoch % 2))" +%Y%m%d.%H%M%S)
stamps=$(unzip -Z -T "$zip" | awk '/^-/ { print $7 }' | sort -u)
[ "$stamps" = "$stamp" ] || fail "zip timestamps $stamps, expected the last commit's, $stamp"

unpacked=$scratch/unpacked
mkdir -p "$unpacked"
unzip -q "$zip" -d "$unpacked" || fail "unzip failed"
cmp -s "$unpacked/osedition.exe" "$program32" || fail "osedition.exe is not $program32"
cmp -s "$unpacked/x64/osedition.exe" "$program64" || fail "x64/osedition.exe is not $program64"
cmp -s "$unpacked/README.md" "$source_dir/README.md" || fail "README.md is not the source's"
cmp -s "$unpacked/LICENSE" "$source_dir/LICENSE" || fail "LICENSE is not the source's"
cp "$zip" "$scratch/first/SHA256SUMS" "$unpacked/"
(cd "$unpacked" && sha256sum -c SHA256SUMS) || fail "sha256sum -c SHA256SUMS failed"
[ "$(wc -l < "$unpacked/SHA256SUMS")" -eq 3 ] || fail "SHA256SUMS does not list exactly three files"

[ "$failures" -eq 0 ] || exit 1
echo PASS

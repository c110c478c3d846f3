#!/bin/bash
# Makes the release package from a clean configuration of both Windows
# builds:
#   release.sh DIST_DIR
# DIST_DIR receives osedition-VERSION-windows.zip, holding the 32-bit
# program as osedition.exe, the 64-bit one as x64/osedition.exe (for 64-bit
# systems without 32-bit support, such as 64-bit Windows PE), README.md and
# LICENSE; and SHA256SUMS, the SHA-256 of the zip and of both programs as
# `sha256sum -c` reads it. VERSION is the CMake project's.
# Two runs on one commit make byte-identical files: the files go into the
# zip in a fixed order, every timestamp is the last commit's
# (SOURCE_DATE_EPOCH, when set, overrides it) and no owner or extra
# attribute is stored.
# Signing, optional, with osslsigncode (Authenticode, SHA-256):
#   SIGN_KEY, SIGN_CERT   the PEM private key and certificate (the chain
#                         may follow the certificate in the same file)
#   SIGN_PASSWORD_FILE    a file holding the key's password, if it has one
#   SIGN_TIMESTAMP_URL    an RFC 3161 timestamp server, if one is wanted
# Everything is made in a scratch folder and moved into DIST_DIR only when
# complete: on any failure DIST_DIR is left as it was.
set -euo pipefail
top=$(realpath "$(dirname "$0")/..")
dist=$(realpath -m "${1:?usage: release.sh DIST_DIR}")
sign_key=${SIGN_KEY:-} sign_cert=${SIGN_CERT:-}
password_file=${SIGN_PASSWORD_FILE:-} timestamp_url=${SIGN_TIMESTAMP_URL:-}

die() { echo "release: $*" >&2; exit 1; }

# Signing is checked before anything is built, so that a mistake is told
# at once and in plain words.
signing=0
if [ -n "$sign_key$sign_cert$password_file$timestamp_url" ]; then
  [ -n "$sign_key" ] && [ -n "$sign_cert" ] || die "signing needs both SIGN_KEY and SIGN_CERT"
  for file in "$sign_key" "$sign_cert" ${password_file:+"$password_file"}; do
    [ -f "$file" ] && [ -r "$file" ] || die "cannot read $file"
  done
  # An empty password for a key without one; never a prompt.
  passin=pass:
  [ -n "$password_file" ] && passin=file:$password_file
  key_public=$(openssl pkey -in "$sign_key" -passin "$passin" -pubout 2>/dev/null) ||
    die "cannot read the private key $sign_key: not a PEM key, or a wrong or missing password (SIGN_PASSWORD_FILE)"
  cert_public=$(openssl x509 -in "$sign_cert" -noout -pubkey 2>/dev/null) ||
    die "cannot read the certificate $sign_cert: not a PEM certificate"
  [ "$key_public" = "$cert_public" ] ||
    die "the key $sign_key does not match the certificate $sign_cert"
  signing=1
fi

epoch=${SOURCE_DATE_EPOCH:-$(git -C "$top" log -1 --format=%ct 2>/dev/null || true)}
[ -n "$epoch" ] || die "no commit to take the time from: set SOURCE_DATE_EPOCH"
mkdir -p "$top/build"
scratch=$(mktemp -d "$top/build/release.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

for preset in win32 win64; do
  echo "release: building $preset from a clean configuration"
  cmake -S "$top" --preset "$preset" -B "$scratch/$preset" -DBUILD_TESTING=OFF \
    > "$scratch/$preset.log" 2>&1 &&
    cmake --build "$scratch/$preset" --target osedition >> "$scratch/$preset.log" 2>&1 || {
    cat "$scratch/$preset.log" >&2
    die "the $preset build failed"
  }
done
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$scratch/win32/CMakeCache.txt")
[ -n "$version" ] || die "no project version in the win32 build"
package=osedition-$version-windows.zip

stage=$scratch/stage
mkdir -p "$stage/x64" "$scratch/out"
cp "$top/README.md" "$top/LICENSE" "$stage/"
cp "$scratch/win32/osedition.exe" "$stage/osedition.exe"
cp "$scratch/win64/osedition.exe" "$stage/x64/osedition.exe"

if [ "$signing" -eq 1 ]; then
  for program in osedition.exe x64/osedition.exe; do
    echo "release: signing $program"
    # The signing time is the commit's, so that a signed package can be
    # made again byte for byte when no timestamp server is asked.
    options=(-h sha256 -certs "$sign_cert" -key "$sign_key" -n osedition -time "$epoch")
    [ -n "$password_file" ] && options+=(-readpass "$password_file")
    [ -n "$timestamp_url" ] && options+=(-ts "$timestamp_url")
    osslsigncode sign "${options[@]}" -in "$stage/$program" -out "$scratch/signed.exe" \
      > "$scratch/sign.log" 2>&1 || {
      cat "$scratch/sign.log" >&2
      die "osslsigncode could not sign $program"
    }
    mv "$scratch/signed.exe" "$stage/$program"
  done
fi

# Fixed modes and times; UTC, since a zip stores local time.
chmod 0644 "$stage/README.md" "$stage/LICENSE"
chmod 0755 "$stage/osedition.exe" "$stage/x64/osedition.exe"
find "$stage" -exec touch -h -d "@$epoch" {} +
files=(LICENSE README.md osedition.exe x64/osedition.exe)
# -X: no owner, no extra attributes or timestamps; -D: no folder entries.
(cd "$stage" && TZ=UTC zip -X -D -q "$scratch/out/$package" "${files[@]}") ||
  die "zip failed"
(cd "$scratch/out" && sha256sum "$package") > "$scratch/sums"
(cd "$stage" && sha256sum osedition.exe x64/osedition.exe) >> "$scratch/sums"
mv "$scratch/sums" "$scratch/out/SHA256SUMS"

# Complete: replace the previous release in DIST_DIR.
mkdir -p "$dist"
rm -f "$dist"/osedition-*-windows.zip "$dist/SHA256SUMS"
mv "$scratch/out/$package" "$scratch/out/SHA256SUMS" "$dist/"
if [ "$signing" -eq 1 ]; then echo "release: both programs signed with $sign_cert"; fi
echo "release: $dist/$package"
sed 's/^/  /' "$dist/SHA256SUMS"

#!/bin/bash
# Makes the release package of the last commit from a clean configuration of
# both Windows builds:
#   release.sh DIST_DIR
# DIST_DIR receives osedition-VERSION-windows.zip, holding the 32-bit
# program as osedition.exe, the 64-bit one as x64/osedition.exe (for 64-bit
# systems without 32-bit support, such as 64-bit Windows PE), README.md and
# LICENSE; BUILDINFO, what a rebuild needs (see release-buildinfo.sh); and
# SHA256SUMS, the SHA-256 of the zip, both programs and BUILDINFO as
# `sha256sum -c` reads it. VERSION is the CMake project's.
# A release is made from a commit: a tracked file that differs from the last
# commit is refused. Two runs on one commit make byte-identical files: the
# files go into the zip in a fixed order, every timestamp is the last
# commit's (SOURCE_DATE_EPOCH, when set, overrides it) and no owner or extra
# attribute is stored.
# Signing, optional, with osslsigncode (Authenticode): each program gets a
# signature with a SHA-1 digest, which every Windows reads, Vista and
# Server 2008 included, and nested in it one with a SHA-256 digest, for
# later Windows; both from one key and certificate, at one signing time.
#   SIGN_KEY, SIGN_CERT   the PEM private key and certificate (the chain
#                         may follow the certificate in the same file)
#   SIGN_PASSWORD_FILE    a file holding the key's password, if it has one
#   SIGN_TIMESTAMP_URL    an RFC 3161 timestamp server, if one is wanted;
#                         it timestamps both signatures
#   SIGN_SHA256_ONLY=1    the SHA-256 signature alone
# DIST_DIR holds nothing but what this script writes. Everything is made
# beside it and swapped in with renames only when complete: on any failure
# DIST_DIR is left as it was.
set -euo pipefail
top=$(realpath "$(dirname "$0")/..")
dist=$(realpath -m "${1:?usage: release.sh DIST_DIR}")
sign_key=${SIGN_KEY:-} sign_cert=${SIGN_CERT:-}
password_file=${SIGN_PASSWORD_FILE:-} timestamp_url=${SIGN_TIMESTAMP_URL:-}
sha256_only=${SIGN_SHA256_ONLY:-}

die() { echo "release: $*" >&2; exit 1; }

# Everything that can be checked is checked before anything is built, so
# that a mistake is told at once and in plain words.
commit=$(git -C "$top" rev-parse --verify -q HEAD) ||
  die "$top is not a git checkout with a commit: a release is made from a commit"
changed=$(git -C "$top" status --porcelain --untracked-files=no | cut -c4- | tr '\n' ' ')
[ -z "$changed" ] ||
  die "tracked files differ from the last commit: ${changed% }; commit or restore them, since a release is made from a commit"
if [ -e "$dist" ]; then
  [ -d "$dist" ] || die "$dist is not a folder"
  foreign=$(cd "$dist" && find . -mindepth 1 -maxdepth 1 ! -name 'osedition-*-windows.zip' \
              ! -name SHA256SUMS ! -name BUILDINFO -printf '%P ')
  [ -z "$foreign" ] ||
    die "$dist holds ${foreign% }, which make release did not write; name another DIST folder, or move that out of it"
fi

signatures=none
case $sha256_only in
  0) sha256_only="" ;;
  "" | 1) ;;
  *) die "SIGN_SHA256_ONLY is 1 or 0, not '$sha256_only'" ;;
esac
if [ -n "$sign_key$sign_cert$password_file$timestamp_url$sha256_only" ]; then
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
  if [ "$sha256_only" = 1 ]; then
    signatures=SHA-256
  else
    signatures="SHA-1, with SHA-256 nested"
  fi
  [ -z "$timestamp_url" ] || signatures="$signatures, timestamped"
fi

epoch=${SOURCE_DATE_EPOCH:-$(git -C "$top" log -1 --format=%ct)}
mkdir -p "$top/build" "$(dirname "$dist")"
scratch=$(mktemp -d "$top/build/release.XXXXXX")
# The new contents of DIST_DIR, beside it so that renames can swap them in.
new=$(mktemp -d "$dist.new.XXXXXX")
trap 'rm -rf "$scratch" "$new"' EXIT

# build PRESET: a clean configuration and build of the program, its output
# in PRESET.log. Both presets build at once.
build() {
  cmake -S "$top" --preset "$1" -B "$scratch/$1" -DBUILD_TESTING=OFF > "$scratch/$1.log" 2>&1 &&
    cmake --build "$scratch/$1" --target osedition >> "$scratch/$1.log" 2>&1
}
echo "release: building win32 and win64 from clean configurations"
build win32 & win32_build=$!
build win64 & win64_build=$!
failed=()
wait "$win32_build" || failed+=(win32)
wait "$win64_build" || failed+=(win64)
for preset in "${failed[@]}"; do cat "$scratch/$preset.log" >&2; done
[ ${#failed[@]} -eq 0 ] || die "the ${failed[*]} build failed"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$scratch/win32/CMakeCache.txt")
[ -n "$version" ] || die "no project version in the win32 build"
package=osedition-$version-windows.zip

stage=$scratch/stage
mkdir -p "$stage/x64"
cp "$top/README.md" "$top/LICENSE" "$stage/"
cp "$scratch/win32/osedition.exe" "$stage/osedition.exe"
cp "$scratch/win64/osedition.exe" "$stage/x64/osedition.exe"

# sign DIGEST IN OUT [-nest]: one signature with a DIGEST file digest. The
# signing time is the commit's, so that a signed package can be made again
# byte for byte when no timestamp server is asked.
sign() {
  local digest=$1 in=$2 out=$3
  shift 3
  local options=(-h "$digest" -certs "$sign_cert" -key "$sign_key" -n osedition -time "$epoch" "$@")
  [ -n "$password_file" ] && options+=(-readpass "$password_file")
  [ -n "$timestamp_url" ] && options+=(-ts "$timestamp_url")
  osslsigncode sign "${options[@]}" -in "$in" -out "$out" > "$scratch/sign.log" 2>&1 || {
    cat "$scratch/sign.log" >&2
    return 1
  }
}
if [ "$signatures" != none ]; then
  for program in osedition.exe x64/osedition.exe; do
    echo "release: signing $program ($signatures)"
    rm -f "$scratch/sha1.exe" "$scratch/signed.exe"
    if [ "$sha256_only" = 1 ]; then
      sign sha256 "$stage/$program" "$scratch/signed.exe" ||
        die "osslsigncode could not sign $program"
    else
      sign sha1 "$stage/$program" "$scratch/sha1.exe" &&
        sign sha256 "$scratch/sha1.exe" "$scratch/signed.exe" -nest ||
        die "osslsigncode could not sign $program"
    fi
    mv "$scratch/signed.exe" "$stage/$program"
  done
fi

# Fixed modes and times; UTC, since a zip stores local time.
chmod 0644 "$stage/README.md" "$stage/LICENSE"
chmod 0755 "$stage/osedition.exe" "$stage/x64/osedition.exe"
find "$stage" -exec touch -h -d "@$epoch" {} +
files=(LICENSE README.md osedition.exe x64/osedition.exe)
# -X: no owner, no extra attributes or timestamps; -D: no folder entries.
(cd "$stage" && TZ=UTC zip -X -D -q "$new/$package" "${files[@]}") ||
  die "zip failed"
"$top/tools/release-buildinfo.sh" "$version" "$commit" "$epoch" "$signatures" > "$new/BUILDINFO" ||
  die "cannot say which packages made the build"
{
  (cd "$new" && sha256sum "$package")
  (cd "$stage" && sha256sum osedition.exe x64/osedition.exe)
  (cd "$new" && sha256sum BUILDINFO)
} > "$new/SHA256SUMS"

# Complete: swap the new contents in. DIST_DIR holds only files of ours
# (checked above), so the previous release may go once the swap is done.
if [ -e "$dist" ]; then
  chmod --reference="$dist" "$new"
  previous=$(mktemp -d "$dist.previous.XXXXXX")
  mv "$dist" "$previous/" || die "cannot move $dist aside; it is left as it was"
  if ! mv "$new" "$dist"; then
    mv "$previous/$(basename "$dist")" "$dist"
    rmdir "$previous"
    die "cannot move the new release into $dist; it is left as it was"
  fi
  rm -rf "$previous"
else
  chmod "$(printf '%o' $((0777 & ~$(umask))))" "$new"
  mv "$new" "$dist" || die "cannot move the new release into $dist"
fi
if [ "$signatures" != none ]; then echo "release: both programs signed with $sign_cert"; fi
echo "release: $dist/$package"
sed 's/^/  /' "$dist/SHA256SUMS"

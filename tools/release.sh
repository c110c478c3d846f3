#!/bin/bash
# make release: the release of the last commit, built from its files
# alone in an environment of its own, into DIST, and signed where SIGN_KEY
# and SIGN_CERT name a key and certificate. CONTRIBUTING.md ("Releasing")
# says what it writes and how it signs.
#   release.sh DIST
set -euo pipefail
umask 022
top=$(realpath "$(dirname "$0")/..")
[[ $# -eq 1 && -n $1 ]] || { echo "usage: release.sh DIST" >&2; exit 2; }
dist=$(realpath -m -- "$1")
die() { echo "release: $*" >&2; exit 1; }
# DIST, or the folder it would be made in, is one to write into: said now,
# not after the build.
writes_into=$dist
while [ ! -e "$writes_into" ]; do writes_into=$(dirname "$writes_into"); done
[[ -d $writes_into && -w $writes_into ]] || die "cannot write into $writes_into, for DIST $dist"
# git reads this checkout's repository, and the commit's own objects: not
# what the caller's GIT_ variables or refs/replace/ put in their place.
unset "${!GIT_@}"
export GIT_NO_REPLACE_OBJECTS=1

commit=$(git -C "$top" rev-parse --verify -q HEAD) || die "no commit here: a release is made from one"
[ -z "$(git -C "$top" status --porcelain --untracked-files=no)" ] ||
  die "tracked files differ from the last commit; commit or restore them, as a release is made from a commit"
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$top" log -1 --format=%ct)}
[[ $epoch =~ ^[0-9]+$ ]] || die "SOURCE_DATE_EPOCH is a number of seconds, not '$epoch'"

# The signer, checked before anything is built.
key=${SIGN_KEY:-} cert=${SIGN_CERT:-} password=${SIGN_PASSWORD_FILE:-}
timestamp=${SIGN_TIMESTAMP_URL:-} sha256_only=${SIGN_SHA256_ONLY:-0}
[[ $sha256_only == [01] ]] || die "SIGN_SHA256_ONLY is 1 or 0, not '$sha256_only'"
signatures=none
[ "$sha256_only" = 0 ] || sha256_only_asked=1
if [ -n "$key$cert$password$timestamp${sha256_only_asked:-}" ]; then
  [[ -n $key && -n $cert ]] || die "signing needs both SIGN_KEY and SIGN_CERT"
  for file in "$key" "$cert" ${password:+"$password"}; do
    [[ -f $file && -r $file ]] || die "cannot read $file"
  done
  passin=pass:
  [ -z "$password" ] || passin=file:$password
  public=$(openssl pkey -in "$key" -passin "$passin" -pubout 2> /dev/null) ||
    die "cannot read the private key $key: not a PEM key, or a wrong or missing password (SIGN_PASSWORD_FILE)"
  [ "$public" = "$(openssl x509 -in "$cert" -noout -pubkey 2> /dev/null)" ] ||
    die "the key $key does not match the certificate $cert, or that is no PEM certificate"
  signatures="SHA-1, with SHA-256 nested"
  [ "$sha256_only" = 0 ] || signatures=SHA-256
  [ -z "$timestamp" ] || signatures+=", timestamped"
fi

scratch=$(mktemp -d)
staging=""
trap 'trap "" INT TERM HUP PIPE; rm -rf "$scratch" ${staging:+"$staging"}' EXIT
trap 'trap - INT; kill -INT $$' INT
mkdir "$scratch/source" "$scratch/home" "$scratch/tmp" "$scratch/stage" "$scratch/release"
# The release's own environment: nothing of the caller's reaches the build.
build_path=/usr/bin:/bin
isolated() {
  env -i PATH="$build_path" HOME="$scratch/home" TMPDIR="$scratch/tmp" LC_ALL=C TZ=UTC \
    SOURCE_DATE_EPOCH="$epoch" "$@"
}

# The commit's files, blob by blob as git holds them: no attribute or
# filter of this checkout converts them on the way.
git -C "$top" ls-tree -r -z --format='%(objectmode) %(objectname) %(path)' HEAD |
  while IFS=' ' read -r -d '' mode object path; do
    mkdir -p "$scratch/source/$(dirname "$path")"
    git -C "$top" cat-file blob "$object" > "$scratch/source/$path"
    [ "$mode" != 100755 ] || chmod +x "$scratch/source/$path"
  done

# README.txt and LICENSE.txt as an administrator's Notepad shows them: CR
# LF line ends, and nothing it would show as noise. README.md leaves out
# what is for the source alone ("<!-- source only" to "<!-- end of source
# only -->") and the tests' "<!-- example: NAME -->" markers.
windows_text() {
  # shellcheck disable=SC2016 # awk's program
  isolated awk -v name="$1" '
    function refuse(why) { if (wrong == "") wrong = name ", line " FNR ": " why }
    /\r/ { refuse("a carriage return; the release ends each line with CR LF itself") }
    /[^\t -~]/ { refuse("a character outside ASCII, which Notepad may show as others") }
    /^<!-- source only/ { if (skipping) refuse("a source-only section inside another"); skipping = 1; next }
    /^<!-- end of source only -->$/ { if (!skipping) refuse("the end of a source-only section that did not begin"); skipping = 0; next }
    skipping || /^<!-- example: [^ ]* -->$/ { next }
    /<!--/ { refuse("a comment, which Notepad would show") }
    /^ ? ? ?(```|~~~)/ { refuse("a fence line, which Notepad would show: indent the code by four blanks instead") }
    /^ ? ? ?#+([ \t]|$)/ { refuse("a heading marked with #, which Notepad would show: underline it instead") }
    { printf "%s\r\n", $0 }
    END {
      if (skipping) refuse("a source-only section without its end")
      if (wrong != "") { print wrong > "/dev/stderr"; exit 1 }
    }' "$scratch/source/$1" > "$scratch/stage/$2" || die "cannot make $2 of the commit's $1"
}
windows_text README.md README.txt
windows_text LICENSE LICENSE.txt
version=$(sed -n 's/^project(osedition VERSION \([^ ]*\) .*/\1/p' "$scratch/source/CMakeLists.txt")
[ -n "$version" ] || die "the commit's CMakeLists.txt names no version"
package=osedition-$version-windows.zip
# BUILDINFO and SHA256SUMS name no version: another's would be replaced.
for file in "$dist"/osedition-*-windows.zip; do
  [[ ! -e $file || ${file##*/} == "$package" ]] ||
    die "$dist holds ${file##*/}, another version's release, whose BUILDINFO and SHA256SUMS this one would replace; name another DIST, or move that release out of it"
done

for preset in win32 win64; do
  echo "release: building $preset from $commit"
  if ! isolated cmake -S "$scratch/source" --preset "$preset" -B "$scratch/$preset" \
         -DBUILD_TESTING=OFF > "$scratch/$preset.log" 2>&1 ||
     ! isolated cmake --build "$scratch/$preset" --target osedition >> "$scratch/$preset.log" 2>&1; then
    cat "$scratch/$preset.log" >&2
    die "the $preset build failed"
  fi
done
mkdir "$scratch/stage/x64"
cp "$scratch/win32/osedition.exe" "$scratch/stage/osedition.exe"
cp "$scratch/win64/osedition.exe" "$scratch/stage/x64/osedition.exe"

# Each signature in turn on what the one before made, the later nested in
# the first, at the commit's time.
sign() {
  local digests=(sha1 sha256) options=(-certs "$cert" -key "$key" -n osedition -time "$epoch") digest
  local signed=$1 nest=() proxies=() variable
  [ "$sha256_only" = 0 ] || digests=(sha256)
  # A timestamp server may be reached only through the caller's proxy.
  for variable in http_proxy https_proxy no_proxy HTTP_PROXY HTTPS_PROXY NO_PROXY; do
    [ -z "${!variable:-}" ] || proxies+=("$variable=${!variable}")
  done
  [ -z "$password" ] || options+=(-readpass "$password")
  [ -z "$timestamp" ] || options+=(-ts "$timestamp")
  for digest in "${digests[@]}"; do
    rm -f "$scratch/signed-$digest.exe"
    isolated "${proxies[@]}" osslsigncode sign -h "$digest" "${options[@]}" "${nest[@]}" -in "$signed" \
      -out "$scratch/signed-$digest.exe" > "$scratch/sign.log" 2>&1 ||
      { cat "$scratch/sign.log" >&2; die "osslsigncode could not sign $1${timestamp:+, with the timestamp server $timestamp}"; }
    signed=$scratch/signed-$digest.exe nest=(-nest)
  done
  mv -f "$signed" "$1"
}
if [ "$signatures" != none ]; then
  for program in osedition.exe x64/osedition.exe; do
    echo "release: signing $program ($signatures)"
    sign "$scratch/stage/$program"
  done
fi

# Fixed order, modes and times (UTC, as a zip stores local time); -X: no
# owner or other extra field, -D: no folder entries.
files=(LICENSE.txt README.txt osedition.exe x64/osedition.exe)
chmod 644 "$scratch/stage/"*.txt
chmod 755 "$scratch/stage/osedition.exe" "$scratch/stage/x64/osedition.exe"
find "$scratch/stage" -exec touch -h -d "@$epoch" {} +
(cd "$scratch/stage" && isolated zip -X -D -q "$scratch/release/$package" "${files[@]}") || die "zip failed"

# BUILDINFO: what made the bytes, after Debian's .buildinfo. The packages
# are those that own the files the build ran or linked, as the tools name
# them in the build's own environment.
# shellcheck disable=SC2016 # the $1 of sh -c
tool() { isolated sh -c 'command -v "$1"' _ "$1"; }
tool_files=("$(tool cmake)" "$(tool zip)" "$(tool awk)")
[ "$signatures" = none ] || tool_files+=("$(tool osslsigncode)")
for triplet in i686-w64-mingw32 x86_64-w64-mingw32; do
  compiler=$(tool "$triplet-g++")
  tool_files+=("$compiler" "$(tool "$triplet-gcc")" "$(tool "$triplet-windres")")
  for name in -print-prog-name=cc1plus -print-prog-name=cc1 -print-prog-name=ld -print-libgcc-file-name \
              -print-file-name=libmsvcrt.a -print-file-name=libkernel32.a; do
    tool_files+=("$(isolated "$compiler" "$name")")
  done
  tool_files+=("$(echo '#include <windows.h>' | isolated "$compiler" -x c++ -E -M - |
    awk '{ for (i = 1; i <= NF; i++) if (!found && $i ~ /\/windows\.h$/) { print $i; found = 1 } }')")
done
for file in "${tool_files[@]}"; do realpath "$file"; done > "$scratch/tool-files"
packages=$(xargs -d '\n' dpkg-query -S < "$scratch/tool-files" | sed 's/[:,].*//' | sort -u) ||
  die "a build tool belongs to no Debian package"
needs=(release)
[ "$signatures" = none ] || needs+=(signing)
{
  echo "Source: osedition"
  echo "Version: $version"
  echo "Commit: $commit"
  echo "Source-Date-Epoch: $epoch"
  echo "Signatures: $signatures"
  if [ "$signatures" != none ]; then
    fingerprint() { openssl x509 -in "$cert" -noout -fingerprint "-$1" | sed 's/.*=//; s/://g' | tr a-f A-F; }
    echo "Signing-Certificate: $(openssl x509 -in "$cert" -noout -subject -nameopt RFC2253 | sed 's/^subject=//')"
    echo "Signing-Certificate-SHA1: $(fingerprint sha1)"
    echo "Signing-Certificate-SHA256: $(fingerprint sha256)"
  fi
  echo "Build-Architecture: $(dpkg --print-architecture)"
  echo "Build-Origin: $(. /etc/os-release && echo "$PRETTY_NAME")"
  echo "Build-Environment: PATH=$build_path LC_ALL=C TZ=UTC SOURCE_DATE_EPOCH=$epoch, umask 022, HOME and TMPDIR empty folders of its own; nothing else"
  echo "Build-Depends: $("$top/tools/deps.sh" --list "${needs[@]}")"
  echo "Build-Packages:"
  # shellcheck disable=SC2086 # a package name a word
  dpkg-query -W -f=' ${Package} (= ${Version})\n' $packages | sort -u
} > "$scratch/release/BUILDINFO"
{
  (cd "$scratch/release" && sha256sum "$package")
  (cd "$scratch/stage" && sha256sum "${files[@]}")
  (cd "$scratch/release" && sha256sum BUILDINFO)
} > "$scratch/release/SHA256SUMS"

# Staged in DIST, on its file system, then renamed, SHA256SUMS last.
mkdir -p "$dist"
staging=$(mktemp -d "$dist/.osedition-release.XXXXXX")
cp "$scratch/release/"* "$staging/"
chmod 644 "$staging/"*
for file in "$package" BUILDINFO SHA256SUMS; do
  mv -f -T "$staging/$file" "$dist/$file"
done
[ "$signatures" = none ] || echo "release: both programs signed with $cert"
echo "release: $dist/$package"
sed 's/^/  /' "$dist/SHA256SUMS"

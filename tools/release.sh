#!/bin/bash
# Makes the release package of the last commit from clean configurations of
# both Windows builds:
#   release.sh DIST_DIR
# DIST_DIR receives osedition-VERSION-windows.zip, holding the 32-bit
# program as osedition.exe, the 64-bit one as x64/osedition.exe (for 64-bit
# systems without 32-bit support, such as 64-bit Windows PE), README.txt
# and LICENSE.txt (README.md and LICENSE as Windows text, see
# windows_text); BUILDINFO, what a rebuild needs and, for a signed
# release, which certificate signed it (see release-buildinfo.sh); and
# SHA256SUMS, the SHA-256 of the zip, of every file in it and of BUILDINFO,
# as `sha256sum -c` reads it. VERSION is the CMake project's.
# A release is made from a commit: a tracked file that differs from the last
# commit is refused, and the build takes the commit's files alone, written
# out from git into a scratch folder, so that no untracked or ignored file
# can reach it. It runs in an environment of its own: nothing of the
# caller's environment (compiler and linker flags, compilers, CMake's
# settings, make's) reaches the build; it has a fixed PATH, LC_ALL=C,
# TZ=UTC, the umask 022 and SOURCE_DATE_EPOCH, as BUILDINFO records. Two
# runs on one commit make byte-identical files: the files go into the zip
# in a fixed order, every timestamp is the last commit's (SOURCE_DATE_EPOCH,
# when set, overrides it) and no owner or extra attribute is stored.
# Signing, optional, with osslsigncode (Authenticode, by release-sign.sh):
# each program gets a signature with a SHA-1 digest, which every Windows
# reads, Vista and Server 2008 included, and nested in it one with a
# SHA-256 digest, for later Windows; both from one key and certificate, at
# one signing time.
#   SIGN_KEY, SIGN_CERT   the PEM private key and certificate (the chain
#                         may follow the certificate in the same file)
#   SIGN_PASSWORD_FILE    a file holding the key's password, if it has one
#   SIGN_TIMESTAMP_URL    an RFC 3161 timestamp server, if one is wanted;
#                         it timestamps both signatures
#   SIGN_SHA256_ONLY=1    the SHA-256 signature alone
# DIST_DIR holds nothing but what this script writes: regular files named
# as a release's files are. Anything else found there, before the build or
# when the new release is put in, stops the release and is left where it
# is. Everything is made in a scratch folder and put into DIST_DIR only when
# complete, by release-publish.sh: however the release ends, DIST_DIR holds
# the previous release or the new one, whole. On any failure, or an
# interrupt before the new files are renamed into place, DIST_DIR is left
# as it was; the scratch folder is removed either way.
set -euo pipefail
umask 022
top=$(realpath "$(dirname "$0")/..")
[ -n "${1:-}" ] || { echo "usage: release.sh DIST_DIR" >&2; exit 2; }
# realpath's answer, taken by the shell, would lose a line break at its end
# and so name another folder.
[[ $1 != *$'\n'* ]] || { echo "release: DIST holds a line break: ${1@Q}" >&2; exit 1; }
dist=$(realpath -m -- "$1")
sign_key=${SIGN_KEY:-} sign_cert=${SIGN_CERT:-}
password_file=${SIGN_PASSWORD_FILE:-} timestamp_url=${SIGN_TIMESTAMP_URL:-}
sha256_only=${SIGN_SHA256_ONLY:-}
# git takes the repository from $top, not from the caller's GIT_ variables;
# and the commit's own objects, never the replacements that refs/replace/
# names: BUILDINFO names the commit, whose tree is the one packed.
while read -r variable; do unset "$variable"; done < <(compgen -e | grep -a '^GIT_' || true)
export GIT_NO_REPLACE_OBJECTS=1

die() { echo "release: $*" >&2; exit 1; }

case $sha256_only in
  0) sha256_only="" ;;
  "" | 1) ;;
  *) die "SIGN_SHA256_ONLY is 1 or 0, not '$sha256_only'" ;;
esac
signing=""
[ -z "$sign_key$sign_cert$password_file$timestamp_url$sha256_only" ] || signing=signing
"$top/tools/ensure-packages.sh" release $signing || exit 1

# Everything that can be checked is checked before anything is built, so
# that a mistake is told at once and in plain words.
commit=$(git -C "$top" rev-parse --verify -q HEAD) ||
  die "$top is not a git checkout with a commit: a release is made from a commit"
changed=$(git -C "$top" status --porcelain --untracked-files=no | cut -c4- | tr '\n' ' ')
[ -z "$changed" ] ||
  die "tracked files differ from the last commit: ${changed% }; commit or restore them, since a release is made from a commit"
"$top/tools/release-publish.sh" --check "$dist" || exit 1

signatures=none
if [ -n "$signing" ]; then
  [[ -n $sign_key && -n $sign_cert ]] || die "signing needs both SIGN_KEY and SIGN_CERT"
  for file in "$sign_key" "$sign_cert" ${password_file:+"$password_file"}; do
    [[ -f $file && -r $file ]] || die "cannot read $file"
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
[[ $epoch =~ ^[0-9]+$ ]] || die "SOURCE_DATE_EPOCH is a number of seconds, not '$epoch'"
mkdir -p "$top/build"
scratch=$(mktemp -d "$top/build/release.XXXXXX")
# The builds, which run in the background, are waited for first, so that
# none still writes into the scratch folder as it goes.
trap 'wait; rm -rf "$scratch"' EXIT
mkdir "$scratch/home" "$scratch/tmp"

# isolated COMMAND...: runs COMMAND in the release's own environment. Its
# PATH holds the folders that Debian's packages install programs to.
build_path=/usr/bin:/bin
isolated() {
  env -i PATH="$build_path" HOME="$scratch/home" TMPDIR="$scratch/tmp" \
    LC_ALL=C TZ=UTC SOURCE_DATE_EPOCH="$epoch" "$@"
}

# The commit's files, written out by git archive and then checked blob by
# blob against the commit, so that no filter, end-of-line conversion or
# export attribute of this checkout or its configuration can change one or
# leave one out unnoticed.
source=$scratch/source
mkdir "$source"
git -C "$top" -c core.autocrlf=false -c core.eol=lf -c core.attributesFile=/dev/null \
  archive --format=tar HEAD | tar -x -C "$source" ||
  die "cannot write out the files of $commit"
git -C "$top" -c core.quotePath=false ls-tree -r --full-tree --format='%(objectname) %(path)' HEAD \
  > "$scratch/commit-files"
# Whole paths: git takes a relative one from the top of the checkout
# that the scratch folder is in.
folder=$source awk '{ sub(/^[^ ]* /, ""); print ENVIRON["folder"] "/" $0 }' "$scratch/commit-files" |
  git hash-object --no-filters --stdin-paths > "$scratch/written-blobs" ||
  die "git archive left a file of $commit out: an export attribute of this checkout?"
[ "$(cut -d' ' -f1 "$scratch/commit-files")" = "$(cat "$scratch/written-blobs")" ] ||
  die "the files that git archive wrote out of $commit differ from it: a filter or attribute of this checkout changed them"

# windows_text FILE TARGET: the commit's FILE as the administrators
# receive it: each line ended with CR LF, so that Notepad before Windows 10
# shows it as written, and, for a double click, under a name that ends in
# .txt (the caller's). Left out: the sections that concern the source alone, from a
# line "<!-- source only ..." to "<!-- end of source only -->", and the
# lines "<!-- example: NAME -->" by which the tests find the examples that
# they run. Any other "<!--" would show as written, so it is refused; so
# are Markdown's marks that read as noise in Notepad, and that a copy of an
# example may take along into a script: a fence line (``` or ~~~), where a
# code block indented by four blanks reads the same in both, and a heading
# marked with #, where an underlined one (= or -) does; so is a carriage
# return, which would end a line with CR CR LF, and any byte
# outside ASCII's printable characters and the tab: a file without a byte
# order mark may be read in the machine's own code page (by Notepad, and by
# cmd's type in the console's), where UTF-8 shows as other characters.
windows_text() {
  # shellcheck disable=SC2016 # awk's program, in which $0 is awk's
  (cd "$source" && isolated awk '
    function refuse(why) { if (wrong == "") wrong = FILENAME ", line " FNR ": " why }
    /\r/ { refuse("a carriage return; the release ends each line with CR LF itself") }
    /[^\t -~\r]/ { refuse("a character outside ASCII, which Notepad may show as others") }
    /^<!-- source only/ {
      if (source_only) refuse("a source-only section inside another")
      source_only = 1
      next
    }
    /^<!-- end of source only -->$/ {
      if (!source_only) refuse("the end of a source-only section that did not begin")
      source_only = 0
      next
    }
    source_only { next }
    /^<!-- example: [^ ]* -->$/ { next }
    /<!--/ { refuse("a comment, which Notepad would show") }
    /^ ? ? ?(```|~~~)/ { refuse("a fence line, which Notepad would show: indent the code by four blanks instead") }
    /^ ? ? ?#+([ \t]|$)/ { refuse("a heading marked with #, which Notepad would show: underline it with = or - instead") }
    { printf "%s\r\n", $0 }
    END {
      if (source_only) refuse("a source-only section without its end")
      if (wrong != "") { print wrong > "/dev/stderr"; exit 1 }
    }' "$1") > "$2"
}
texts=$scratch/texts
mkdir "$texts"
for text in README.md:README.txt LICENSE:LICENSE.txt; do
  windows_text "${text%%:*}" "$texts/${text#*:}" ||
    die "cannot make ${text#*:} of the commit's ${text%%:*}"
done

# build PRESET: a clean configuration and build of the program, its output
# in PRESET.log. Both presets build at once, in the background, where bash
# would have them ignore Ctrl-C; they take it as the release does.
build() {
  trap - INT QUIT
  isolated cmake -S "$source" --preset "$1" -B "$scratch/$1" -DBUILD_TESTING=OFF \
    > "$scratch/$1.log" 2>&1 &&
    isolated cmake --build "$scratch/$1" --target osedition >> "$scratch/$1.log" 2>&1
}
echo "release: building win32 and win64 from clean configurations of $commit"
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
cp "$texts/README.txt" "$texts/LICENSE.txt" "$stage/"
cp "$scratch/win32/osedition.exe" "$stage/osedition.exe"
cp "$scratch/win64/osedition.exe" "$stage/x64/osedition.exe"

# Each program signed in place by release-sign.sh, in the release's own
# environment, given the signer.
if [ "$signatures" != none ]; then
  signer=(SIGN_KEY="$sign_key" SIGN_CERT="$sign_cert" SIGN_PASSWORD_FILE="$password_file"
          SIGN_TIMESTAMP_URL="$timestamp_url" SIGN_SHA256_ONLY="$sha256_only")
  # A timestamp server may be reached only through the caller's proxy.
  if [ -n "$timestamp_url" ]; then
    for variable in http_proxy https_proxy no_proxy HTTP_PROXY HTTPS_PROXY NO_PROXY; do
      [ -z "${!variable:-}" ] || signer+=("$variable=${!variable}")
    done
  fi
  for program in osedition.exe x64/osedition.exe; do
    echo "release: signing $program ($signatures)"
    isolated "${signer[@]}" "$top/tools/release-sign.sh" "$stage/$program" ||
      die "osslsigncode could not sign $program"
  done
fi

# Fixed modes and times; UTC, since a zip stores local time.
chmod 0644 "$stage/README.txt" "$stage/LICENSE.txt"
chmod 0755 "$stage/osedition.exe" "$stage/x64/osedition.exe"
find "$stage" -exec touch -h -d "@$epoch" {} +
files=(LICENSE.txt README.txt osedition.exe x64/osedition.exe)
# The release's files, as DIST_DIR will hold them.
release=$scratch/release
mkdir "$release"
# -X: no owner, no extra attributes or timestamps; -D: no folder entries.
(cd "$stage" && isolated zip -X -D -q "$release/$package" "${files[@]}") ||
  die "zip failed"
signing_certificate=()
[ "$signatures" = none ] || signing_certificate=("$sign_cert")
isolated "$top/tools/release-buildinfo.sh" "$version" "$commit" "$epoch" "$signatures" \
  "$build_path" "${signing_certificate[@]}" > "$release/BUILDINFO" ||
  die "cannot write BUILDINFO: which packages made the build, or which certificate signed it"
{
  (cd "$release" && sha256sum "$package")
  (cd "$stage" && sha256sum "${files[@]}")
  (cd "$release" && sha256sum BUILDINFO)
} > "$release/SHA256SUMS"

"$top/tools/release-publish.sh" "$release" "$dist" || exit 1
if [ "$signatures" != none ]; then echo "release: both programs signed with $sign_cert"; fi
echo "release: $dist/$package"
sed 's/^/  /' "$release/SHA256SUMS"

#!/bin/bash
# A release's BUILDINFO says, line by line, what made it, and each line
# holds what it claims, for a release made here and now:
#   check_buildinfo.sh BUILDINFO CHECKOUT SIGNATURES [SUBJECT CERTIFICATE]
# CHECKOUT is the clone it was made in, at the commit made; SIGNATURES the
# Signatures line's value; a signed release's certificate is named by its
# SUBJECT, in RFC 2253's form, and by the thumbprints of CERTIFICATE's DER
# bytes, which this test computes itself.
set -u
source "$(dirname "$(realpath "$0")")/../test-lib.sh"
buildinfo=$1 checkout=$2 signatures=$3 subject=${4:-} certificate=${5:-}
[ -s "$buildinfo" ] || { echo "FAIL: no BUILDINFO $buildinfo"; exit 1; }
[ -d "$checkout/.git" ] || { echo "FAIL: no checkout $checkout"; exit 1; }
epoch=$(git -C "$checkout" log -1 --format=%ct)
needs=(release)
signer=()
if [ "$signatures" != none ]; then
  needs+=(signing)
  thumbprints=$(openssl x509 -in "$certificate" -outform der | sha1sum | cut -d' ' -f1 &&
                openssl x509 -in "$certificate" -outform der | sha256sum | cut -d' ' -f1) ||
    { echo "FAIL: cannot hash the certificate $certificate"; exit 1; }
  { read -r sha1; read -r sha256; } <<< "${thumbprints^^}"
  signer=("Signing-Certificate: $subject" "Signing-Certificate-SHA1: $sha1"
          "Signing-Certificate-SHA256: $sha256")
fi

# Every line but the packages', in order, as it must be.
expected=("Source: osedition"
  "Version: $(sed -n 's/^project(osedition VERSION \([^ ]*\) .*/\1/p' "$checkout/CMakeLists.txt")"
  "Commit: $(git -C "$checkout" rev-parse HEAD)"
  "Source-Date-Epoch: $epoch"
  "Signatures: $signatures"
  "${signer[@]}"
  "Build-Architecture: $(dpkg --print-architecture)"
  "Build-Origin: $(. /etc/os-release && echo "$PRETTY_NAME")"
  "Build-Environment: PATH=/usr/bin:/bin LC_ALL=C TZ=UTC SOURCE_DATE_EPOCH=$epoch, umask 022, HOME and TMPDIR empty folders of its own; nothing else"
  "Build-Depends: $("$checkout/tools/deps.sh" --list "${needs[@]}")"
  "Build-Packages:")
got=$(sed '/^Build-Packages:$/q' "$buildinfo")
if [ "$got" != "$(printf '%s\n' "${expected[@]}")" ]; then
  fail "BUILDINFO's lines differ (- expected, + written):"
  diff -u <(printf '%s\n' "${expected[@]}") <(echo "$got") | tail -n +3
fi

# The packages: one a line, each at its installed version, the tools that
# made the programs and the text files among them, and nothing after.
packages=$(sed '1,/^Build-Packages:$/d' "$buildinfo")
malformed=$(grep -a -v -E '^ [a-z0-9][a-z0-9+.-]* \(= [^ ]+\)$' <<< "$packages")
[ -z "$malformed" ] || fail "Build-Packages lines that are no package and version: $malformed"
needed=(cmake zip binutils-mingw-w64-i686 binutils-mingw-w64-x86-64 g++-mingw-w64-i686-win32
        g++-mingw-w64-x86-64-win32 mingw-w64-common mingw-w64-i686-dev mingw-w64-x86-64-dev)
[ "$signatures" = none ] || needed+=(osslsigncode)
for package in "${needed[@]}"; do
  grep -a -q "^ $package (= " <<< "$packages" || fail "Build-Packages does not list $package"
done
while read -r package version; do
  installed=$(dpkg-query -W -f='${Version}' "$package" 2> /dev/null)
  [ "$installed" = "$version" ] || fail "Build-Packages lists $package $version, installed: ${installed:-none}"
done < <(sed -n 's/^ \([^ ]*\) (= \(.*\))$/\1 \2/p' <<< "$packages")
[ "$failures" -ne 0 ] || echo "BUILDINFO ($signatures): every line holds what it claims, $(wc -l <<< "$packages") packages"
finish

#!/bin/bash
# Prints what a rebuild of a release needs, in the manner of a Debian
# .buildinfo file:
#   release-buildinfo.sh VERSION COMMIT EPOCH SIGNATURES BUILD_PATH [CERTIFICATE]
# SIGNATURES says how the programs were signed ("none" when they were not);
# BUILD_PATH is the PATH the build ran with, the one variable of its
# environment that names something of the machine's (see release.sh).
# CERTIFICATE, given where the programs were signed, is the PEM file whose
# first certificate signed them: the lines after Signatures name it, by its
# subject (RFC 2253) and its SHA-1 and SHA-256 thumbprints (the hashes of
# the certificate, in upper-case hex without separators: the SHA-1 one is
# what Windows shows as Thumbprint), read from the certificate itself, so
# that an administrator can tell whose signature a program carries.
# The packages are those that own the files which shaped the bytes: each
# mingw-w64 compiler, its libraries, linker and resource compiler, the
# Windows headers and C run-time, cmake, zip, awk (which writes the zip's
# text files), and osslsigncode when signing; each found by asking the tools where they are, as the build
# finds them. Build-Depends names what make release installs to build
# them, as tools/packages lists it.
set -euo pipefail
version=$1 commit=$2 epoch=$3 signatures=$4 build_path=$5 certificate=${6:-}

# thumbprint DIGEST: the certificate's thumbprint by DIGEST (sha1, sha256).
thumbprint() {
  local fingerprint
  fingerprint=$(openssl x509 -in "$certificate" -noout -fingerprint "-$1") || return 1
  fingerprint=${fingerprint#*=}
  echo "${fingerprint//:/}" | tr a-f A-F
}

# Read before anything is printed, so that a certificate openssl cannot
# read leaves no half of a BUILDINFO.
signer=()
if [ -n "$certificate" ]; then
  if ! { subject=$(openssl x509 -in "$certificate" -noout -subject -nameopt RFC2253) &&
          sha1=$(thumbprint sha1) && sha256=$(thumbprint sha256); }; then
    echo "release-buildinfo.sh: cannot read the signing certificate $certificate" >&2
    exit 1
  fi
  signer=("Signing-Certificate: ${subject#subject=}" "Signing-Certificate-SHA1: $sha1"
          "Signing-Certificate-SHA256: $sha256")
fi

# The <windows.h> that COMPILER finds first in its include folders.
windows_header() {
  local folder
  for folder in $(echo | "$1" -x c++ -E -Wp,-v - 2>&1 >/dev/null | sed -n 's/^ \(\/.*\)/\1/p'); do
    if [ -f "$folder/windows.h" ]; then
      echo "$folder/windows.h"
      return
    fi
  done
}

files=("$(command -v cmake)" "$(command -v zip)" "$(command -v awk)")
[ "$signatures" = none ] || files+=("$(command -v osslsigncode)")
for triplet in i686-w64-mingw32 x86_64-w64-mingw32; do
  compiler=$(command -v "$triplet-g++")
  files+=(
    "$compiler"
    "$("$compiler" -print-prog-name=cc1plus)"
    "$("$compiler" -print-prog-name=ld)"
    "$("$compiler" -print-libgcc-file-name)"
    "$("$compiler" -print-file-name=libstdc++.a)"
    "$("$compiler" -print-file-name=libmsvcrt.a)"
    "$(command -v "$triplet-windres")"
    "$(windows_header "$compiler")"
  )
done
# The Debian packages that own the files, after links are resolved: one
# look through dpkg's lists for all of them.
paths=()
for file in "${files[@]}"; do
  [ -n "$file" ] || { echo "release-buildinfo.sh: a build tool was not found" >&2; exit 1; }
  paths+=("$(realpath "$file")")
done
owners=$(dpkg-query -S "${paths[@]}") || {
  echo "release-buildinfo.sh: a build tool belongs to no Debian package" >&2
  exit 1
}
# shellcheck disable=SC2001 # each line of many is cut at its first : or ,
packages=$(sed 's/[:,].*//' <<< "$owners" | sort -u)

echo "Source: osedition"
echo "Version: $version"
echo "Commit: $commit"
echo "Source-Date-Epoch: $epoch"
echo "Signatures: $signatures"
[ ${#signer[@]} -eq 0 ] || printf '%s\n' "${signer[@]}"
echo "Build-Architecture: $(dpkg --print-architecture)"
echo "Build-Environment: PATH=$build_path LC_ALL=C TZ=UTC SOURCE_DATE_EPOCH=$epoch, umask 022, HOME and TMPDIR empty folders of its own; nothing else"
needs=(setup release)
[ "$signatures" = none ] || needs+=(signing)
echo "Build-Depends: $("$(dirname "$0")/packages-of.sh" "${needs[@]}")"
echo "Build-Packages:"
# shellcheck disable=SC2086 # one package name a word
dpkg-query -W -f=' ${Package} (= ${Version})\n' $packages | sort -u

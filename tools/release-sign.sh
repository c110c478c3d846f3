#!/bin/bash
# Signs one program of a release with Authenticode, with osslsigncode, in
# place, as release.sh does once both programs are built:
#   release-sign.sh PROGRAM
# The signer comes in the environment, as release.sh has checked it:
#   SIGN_KEY, SIGN_CERT   the PEM private key and certificate
#   SIGN_PASSWORD_FILE    a file holding the key's password, if it has one
#   SIGN_TIMESTAMP_URL    an RFC 3161 timestamp server, if one is wanted;
#                         it timestamps both signatures
#   SIGN_SHA256_ONLY      1 for the SHA-256 signature alone; 0 or nothing
#                         for both
#   SOURCE_DATE_EPOCH     the signing time, the commit's, so that a signed
#                         program is made again byte for byte where no
#                         timestamp server is asked
# PROGRAM gets a signature with a SHA-1 digest, which every Windows reads,
# Vista and Server 2008 included, and nested in it one with a SHA-256
# digest, for later Windows; both from one key and certificate, at one
# signing time. The signed files are made in a folder of TMPDIR's; where
# osslsigncode fails, what it said goes to stderr and PROGRAM is left as it
# was.
set -euo pipefail

die() { echo "release-sign.sh: $*" >&2; exit 1; }

[[ $# -eq 1 && -f $1 ]] || { echo "usage: release-sign.sh PROGRAM" >&2; exit 2; }
program=$1
[[ -n ${SIGN_KEY:-} && -n ${SIGN_CERT:-} ]] || die "SIGN_KEY and SIGN_CERT name no signer"
[[ ${SOURCE_DATE_EPOCH:-} =~ ^[0-9]+$ ]] ||
  die "SOURCE_DATE_EPOCH is the signing time in seconds, not '${SOURCE_DATE_EPOCH:-}'"
case ${SIGN_SHA256_ONLY:-} in
  1) digests=(sha256) ;;
  "" | 0) digests=(sha1 sha256) ;;
  *) die "SIGN_SHA256_ONLY is 1 or 0, not '$SIGN_SHA256_ONLY'" ;;
esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
options=(-certs "$SIGN_CERT" -key "$SIGN_KEY" -n osedition -time "$SOURCE_DATE_EPOCH")
[ -z "${SIGN_PASSWORD_FILE:-}" ] || options+=(-readpass "$SIGN_PASSWORD_FILE")
[ -z "${SIGN_TIMESTAMP_URL:-}" ] || options+=(-ts "$SIGN_TIMESTAMP_URL")

# Each digest's signature in turn, on what the one before made; each after
# the first is nested in the first.
signed=$program nest=()
for digest in "${digests[@]}"; do
  osslsigncode sign -h "$digest" "${options[@]}" "${nest[@]}" -in "$signed" \
    -out "$work/$digest.exe" > "$work/sign.log" 2>&1 || {
    cat "$work/sign.log" >&2
    exit 1
  }
  signed=$work/$digest.exe nest=(-nest)
done
mv -f -- "$signed" "$program"

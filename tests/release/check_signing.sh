#!/bin/bash
# Signs a release with a throwaway key and certificate made here, and checks
# what signing promises:
#   check_signing.sh SOURCE_DIR SCRATCH_DIR PROGRAM32 PROGRAM64 RUNNER...
# With a password-protected key (its password in a file) and a self-signed
# code-signing certificate, `make release` signs both programs: osslsigncode
# verifies each against that certificate, and on Wine each prints what the
# unsigned PROGRAM32 and PROGRAM64 print. Then every unusable signing setup
# must fail with a plain message and leave its DIST_DIR without a file.
# RUNNER is the command that runs a Windows program (run-under-wine.sh and
# its options). Exits 77, after every other check, when a program could not
# run on Wine here.
set -u
source_dir=$1 scratch=$2 program32=$3 program64=$4
shift 4
runner=("$@")
failures=0
skipped=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
rm -rf "$scratch"
mkdir -p "$scratch"
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1

# The throwaway signer, and a second key that belongs to no certificate.
echo "a throwaway password" > password
echo "not the password" > wrong-password
openssl req -x509 -newkey rsa:2048 -keyout key.pem -passout file:password \
  -out cert.pem -days 2 -subj "/CN=osedition test signer" \
  -addext "keyUsage=digitalSignature" -addext "extendedKeyUsage=codeSigning" \
  > openssl.log 2>&1 || { cat openssl.log; echo "FAIL: openssl req"; exit 1; }
openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out other-key.pem \
  > openssl.log 2>&1 || { cat openssl.log; echo "FAIL: openssl genpkey"; exit 1; }

# release DIST [VARIABLE=VALUE...]: make release into DIST, a folder of the
# scratch folder; its output in DIST.log. Paths given to make are absolute,
# since it runs in SOURCE_DIR.
release() {
  local dist=$1
  shift
  env -u MAKEFLAGS -u MAKELEVEL make -s -C "$source_dir" release DIST="$scratch/$dist" "$@" \
    > "$dist.log" 2>&1
}

if ! release signed SIGN_KEY="$scratch/key.pem" SIGN_CERT="$scratch/cert.pem" \
     SIGN_PASSWORD_FILE="$scratch/password"; then
  cat signed.log
  echo "FAIL: make release with a key and certificate failed"
  exit 1
fi
cat signed.log
mkdir unpacked
unzip -q signed/osedition-*-windows.zip -d unpacked || fail "unzip failed"
(cd signed && cp SHA256SUMS ../unpacked/) && (cd unpacked && sha256sum -c --quiet --ignore-missing SHA256SUMS) ||
  fail "the signed programs do not match SHA256SUMS"

export OSEDITION_WINDOWS_VERSION=win2008
for pair in "osedition.exe $program32" "x64/osedition.exe $program64"; do
  read -r signed unsigned <<< "$pair"
  verification=$(osslsigncode verify -in "unpacked/$signed" -CAfile cert.pem 2>&1)
  if grep -q '^Signature verification: ok' <<< "$verification" &&
     grep -q 'Message digest algorithm  : SHA256' <<< "$verification"; then
    echo "$signed: SHA-256 signature verified against the test certificate"
  else
    echo "$verification"
    fail "$signed: the signature does not verify"
  fi
  cmp -s "unpacked/$signed" "$unsigned" && fail "$signed is the same as the unsigned program"

  # The signed program beside the unsigned one, as Windows Server 2008.
  signed_output=$("${runner[@]}" "unpacked/$signed")
  signed_status=$?
  unsigned_output=$("${runner[@]}" "$unsigned")
  unsigned_status=$?
  if [ "$signed_status" -eq 77 ] || [ "$unsigned_status" -eq 77 ]; then
    skipped=1
    continue
  fi
  if [ "$signed_status" -ne 0 ] || [ "$signed_output" != "$unsigned_output" ] ||
     [ -z "$unsigned_output" ]; then
    fail "$signed on Wine: printed '$signed_output' (status $signed_status), the unsigned program '$unsigned_output'"
  else
    echo "$signed on Wine as win2008, signed and unsigned: '$signed_output'"
  fi
done

# name | what must be in the message | the signing variables
key=SIGN_KEY=$scratch/key.pem cert=SIGN_CERT=$scratch/cert.pem
unusable=(
  "key of another certificate|does not match the certificate|SIGN_KEY=$scratch/other-key.pem $cert"
  "wrong password|wrong or missing password|$key $cert SIGN_PASSWORD_FILE=$scratch/wrong-password"
  "password missing|wrong or missing password|$key $cert"
  "missing key file|cannot read|SIGN_KEY=$scratch/no-such-key.pem $cert"
  "certificate alone|needs both SIGN_KEY and SIGN_CERT|$cert"
  "a timestamp server that does not answer|could not sign|$key $cert SIGN_PASSWORD_FILE=$scratch/password SIGN_TIMESTAMP_URL=http://127.0.0.1:9/"
)
for case in "${unusable[@]}"; do
  IFS='|' read -r name message variables <<< "$case"
  # shellcheck disable=SC2086 # the variables are words
  if release unusable $variables; then
    fail "$name: make release succeeded"
  elif ! grep -q "$message" unusable.log; then
    fail "$name: no '$message' in: $(tail -n 3 unusable.log)"
  elif [ -n "$(ls -A unusable 2>/dev/null)" ]; then
    fail "$name: left $(ls -A unusable | tr '\n' ' ')in DIST_DIR"
  else
    echo "$name: refused, DIST_DIR left empty: $(grep "$message" unusable.log)"
  fi
  rm -rf unusable
done

[ "$failures" -eq 0 ] || exit 1
if [ "$skipped" -eq 1 ]; then
  echo "SKIPPED: the programs could not run on Wine here; every other check passed"
  exit 77
fi
echo PASS

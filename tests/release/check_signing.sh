#!/bin/bash
# make release, signed with a throwaway key and certificate made here,
# on a snapshot of SOURCE_DIR's tracked files (release-lib.sh):
#   check_signing.sh SOURCE_DIR PROGRAM32 PROGRAM64 SIGNED_DIR
# Both programs carry a SHA-1 signature with a SHA-256 one nested, at the
# commit's time, which osslsigncode verifies; without them they are
# PROGRAM32 and PROGRAM64; a second signed release writes the same bytes;
# SHA-256 alone and a timestamp from a server here work as asked, and a
# server that does not answer fails; BUILDINFO holds what it claims for
# each; an unusable signer is refused before the build. The signed
# programs are left in SIGNED_DIR for check_signed_on_wine.sh.
set -u
source_dir=$1 program32=$2 program64=$3 signed_dir=$4
here=$(dirname "$(realpath "$0")")
source "$here/release-lib.sh"
release_test_setup "$program32" "$program64"
cd "$scratch" || exit 1
# The throwaway signer, and a second key that belongs to no certificate.
# Its subject has a comma within a value, which RFC 2253 escapes, and
# several parts, which it names last to first.
echo "a throwaway password" > password
echo "not the password" > wrong-password
openssl req -x509 -newkey rsa:2048 -keyout key.pem -passout file:password \
  -out cert.pem -days 2 -subj "/C=DE/O=osedition tests, throwaway/CN=osedition test signer" \
  -addext "keyUsage=digitalSignature" -addext "extendedKeyUsage=codeSigning" \
  > openssl.log 2>&1 || { cat openssl.log; echo "FAIL: openssl req"; exit 1; }
openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out other-key.pem \
  > openssl.log 2>&1 || { cat openssl.log; echo "FAIL: openssl genpkey"; exit 1; }
signer=(SIGN_KEY="$scratch/key.pem" SIGN_CERT="$scratch/cert.pem"
        SIGN_PASSWORD_FILE="$scratch/password")

release signed "${signer[@]}" || {
  cat signed.log
  echo "FAIL: make release with a key and certificate failed"
  exit 1
}
cat signed.log
subject="CN=osedition test signer,O=osedition tests\\, throwaway,C=DE"
"$here/check_buildinfo.sh" signed/BUILDINFO "$clone" "SHA-1, with SHA-256 nested" "$subject" cert.pem ||
  fail "BUILDINFO of a signed release does not hold what it claims: above"
mkdir unpacked
unzip -q signed/osedition-*-windows.zip -d unpacked || fail "unzip failed"
cp signed/SHA256SUMS unpacked/
(cd unpacked && sha256sum -c --quiet --ignore-missing SHA256SUMS) ||
  fail "the signed programs do not match SHA256SUMS"

# signatures PROGRAM: one line per signature that verifies against the test
# certificate: its index, file digest and signing time.
signatures() {
  osslsigncode verify -in "$1" -CAfile cert.pem 2>&1 | awk '
    /^Signature Index: / { index_ = $3; digest = ""; time = "" }
    /^Message digest algorithm  : / { digest = $NF }
    /Signing time: / { sub(/.*Signing time: /, ""); time = $0 }
    /^Signature verification: ok/ { print index_, digest, time }'
}

# The signing time, as osslsigncode shows it, is the commit's.
epoch=$(git -C "$clone" log -1 --format=%ct)
commit_time=$(LC_ALL=C TZ=UTC date -d "@$epoch" '+%b %e %H:%M:%S %Y GMT')
for pair in "osedition.exe $program32" "x64/osedition.exe $program64"; do
  read -r signed unsigned <<< "$pair"
  found=$(signatures "unpacked/$signed")
  digests=$(awk '{ print $1, $2 }' <<< "$found" | tr '\n' ' ')
  times=$(cut -d' ' -f3- <<< "$found" | sort -u)
  if [ "$digests" = "0 SHA1 1 SHA256 " ] && [ "$times" = "$commit_time" ]; then
    echo "$signed: verified, SHA-1 then SHA-256 nested, both signed at the commit's time, $times"
  else
    osslsigncode verify -in "unpacked/$signed" -CAfile cert.pem 2>&1
    fail "$signed: verified signatures (index, digest, time): $found; expected SHA1 then SHA256, both at the commit's time, $commit_time"
  fi
  # What someone checking a signed release against a rebuild does.
  rm -f unsigned.exe
  { osslsigncode remove-signature -in "unpacked/$signed" -out unsigned.exe > /dev/null 2>&1 &&
      cmp -s unsigned.exe "$unsigned"; } || fail "$signed without its signatures is not $unsigned"
done

# A second signed release writes the same bytes.
if ! release signed-again "${signer[@]}"; then
  cat signed-again.log
  fail "make release, signed a second time, failed"
else
  same_release signed signed-again
fi

# SIGN_SHA256_ONLY=1: the SHA-256 signature alone, as BUILDINFO says.
if ! release sha256-only "${signer[@]}" SIGN_SHA256_ONLY=1; then
  cat sha256-only.log
  fail "make release SIGN_SHA256_ONLY=1 failed"
else
  mkdir sha256-unpacked
  unzip -q sha256-only/osedition-*-windows.zip -d sha256-unpacked
  for program in osedition.exe x64/osedition.exe; do
    found=$(signatures "sha256-unpacked/$program")
    if [ "$(awk '{ print $1, $2 }' <<< "$found")" = "0 SHA256" ]; then
      echo "SIGN_SHA256_ONLY=1: $program has one SHA-256 signature"
    else
      fail "SIGN_SHA256_ONLY=1: $program has the verified signatures $found, expected SHA256 alone"
    fi
  done
  "$here/check_buildinfo.sh" sha256-only/BUILDINFO "$clone" SHA-256 "$subject" cert.pem ||
    fail "BUILDINFO of a release signed SHA-256 alone does not hold what it claims: above"
fi

# Timestamped, by a timestamp server on this machine: openssl ts behind
# busybox's httpd, with a throwaway certificate of its own.
mkdir -p tsa/cgi-bin
printf '%s\n' "[ tsa ]" "default_tsa = here" "[ here ]" "serial = $scratch/tsa/serial" \
  "signer_cert = $scratch/tsa/cert.pem" "signer_key = $scratch/tsa/key.pem" "signer_digest = sha256" \
  "default_policy = 1.2.3.4.1" "digests = sha1, sha256" "ess_cert_id_alg = sha1" > tsa/tsa.cnf
echo 01 > tsa/serial
openssl req -x509 -newkey rsa:2048 -nodes -keyout tsa/key.pem -out tsa/cert.pem -days 2 \
  -subj "/CN=osedition test timestamps" -addext "keyUsage=critical,digitalSignature" \
  -addext "extendedKeyUsage=critical,timeStamping" > openssl.log 2>&1 ||
  { cat openssl.log; echo "FAIL: openssl req, for the timestamp server"; exit 1; }
cat > tsa/cgi-bin/stamp <<CGI
#!/bin/sh
head -c "\$CONTENT_LENGTH" > $scratch/tsa/query.tsq
openssl ts -reply -config $scratch/tsa/tsa.cnf -queryfile $scratch/tsa/query.tsq -out $scratch/tsa/reply.tsr 2> $scratch/tsa/reply.log ||
  { printf 'Status: 500\r\n\r\n'; exit 0; }
printf 'Content-Type: application/timestamp-reply\r\n\r\n'
cat $scratch/tsa/reply.tsr
CGI
chmod +x tsa/cgi-bin/stamp
port=$((20000 + RANDOM % 40000))
busybox httpd -f -p "127.0.0.1:$port" -h "$scratch/tsa" &
server=$!
# shellcheck disable=SC2317 # make_scratch's trap runs it
at_exit() { kill "$server" 2> /dev/null; }
sleep 0.5
if ! release timestamped "${signer[@]}" SIGN_TIMESTAMP_URL="http://127.0.0.1:$port/cgi-bin/stamp" \
       no_proxy=127.0.0.1 NO_PROXY=127.0.0.1; then
  cat timestamped.log
  fail "make release, timestamped by the server here, failed"
else
  mkdir timestamped-unpacked
  unzip -q timestamped/osedition-*-windows.zip -d timestamped-unpacked
  for program in osedition.exe x64/osedition.exe; do
    stamps=$(osslsigncode verify -in "timestamped-unpacked/$program" -CAfile cert.pem \
               -TSA-CAfile tsa/cert.pem 2>&1 | grep -a -c '^Timestamp Server Signature verification: ok')
    [ "$stamps" -eq 2 ] || fail "timestamped: $program has $stamps timestamps verified, expected both signatures'"
  done
  "$here/check_buildinfo.sh" timestamped/BUILDINFO "$clone" "SHA-1, with SHA-256 nested, timestamped" \
    "$subject" cert.pem || fail "BUILDINFO of a timestamped release does not hold what it claims: above"
fi

# A timestamp server that does not answer.
before=$(snapshot signed)
if release signed "${signer[@]}" SIGN_TIMESTAMP_URL=http://127.0.0.1:9/; then
  fail "a timestamp server that does not answer: make release went ahead"
elif [ "$(snapshot signed)" != "$before" ]; then
  fail "a timestamp server that does not answer: DIST was changed"
elif ! grep -a -q -F 'with the timestamp server http://127.0.0.1:9/' signed.log; then
  fail "a timestamp server that does not answer: nothing said of it in: $(tail -n 3 signed.log)"
else
  echo "a timestamp server that does not answer: refused, DIST left as it was: $(grep -a -m 1 -F 'could not sign' signed.log)"
fi
left_in_tmp "the signed releases"

# name | what must be in the message | the signing variables, separated by
# ";" (no checkout path holds one). Each runs against DIST holding the
# signed release, which must stay as it is, and is refused before the
# build.
key=SIGN_KEY=$scratch/key.pem cert=SIGN_CERT=$scratch/cert.pem
unusable=(
  "key of another certificate|does not match the certificate|SIGN_KEY=$scratch/other-key.pem;$cert"
  "wrong password|wrong or missing password|$key;$cert;SIGN_PASSWORD_FILE=$scratch/wrong-password"
  "password missing|wrong or missing password|$key;$cert"
  "missing key file|cannot read|SIGN_KEY=$scratch/no-such-key.pem;$cert"
  "certificate alone|needs both SIGN_KEY and SIGN_CERT|$cert"
  "SIGN_SHA256_ONLY neither 1 nor 0|SIGN_SHA256_ONLY is 1 or 0|$key;$cert;SIGN_SHA256_ONLY=yes"
)
before=$(snapshot signed)
for case in "${unusable[@]}"; do
  IFS='|' read -r name message variables <<< "$case"
  IFS=';' read -ra variables <<< "$variables"
  if release signed "${variables[@]}"; then
    fail "$name: make release went ahead"
  elif ! grep -a -q "$message" signed.log; then
    fail "$name: no '$message' in: $(tail -n 3 signed.log)"
  elif [ "$(snapshot signed)" != "$before" ]; then
    fail "$name: DIST was changed"
  else
    echo "$name: refused, DIST left as it was: $(grep -a "$message" signed.log)"
  fi
done

if [ "$failures" -eq 0 ]; then
  { mkdir -p "$signed_dir/x64" &&
      cp unpacked/osedition.exe "$signed_dir/osedition.exe" &&
      cp unpacked/x64/osedition.exe "$signed_dir/x64/osedition.exe"; } ||
    fail "cannot leave the signed programs in $signed_dir"
fi
finish

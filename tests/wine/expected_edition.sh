#!/bin/bash
# Prints the text osedition must print on a system that reports the probe's
# line (see version_probe.cpp), given as arguments:
#   expected_edition.sh platformId major minor productType productCode
# with productCode a number or "none", or the single word "failed". Written
# from the product's documented rules, not its code, so that a test fails
# when the program and the platform disagree. Any other answer cannot be
# read: it exits 2, saying so on stderr, and prints nothing.
set -u
number='^[0-9]{1,10}$'
[ $# -eq 1 ] && [ "$1" = failed ] && exit 0
if [ $# -ne 5 ] ||
   ! [[ $1 =~ $number && $2 =~ $number && $3 =~ $number && $4 =~ $number ]] ||
   ! [[ $5 =~ $number || $5 = none ]]; then
  echo "expected_edition.sh: not a probe answer: $*" >&2
  exit 2
fi
platform=$1 major=$2 minor=$3 type=$4 code=$5
# Not NT, or older than 6: no text. Newer than 6.0: the empty text.
[ "$platform" -eq 2 ] && [ "$major" -ge 6 ] || exit 0
[ "$major" -eq 6 ] && [ "$minor" -eq 0 ] || exit 0

if [ "$type" -eq 1 ]; then printf 'Windows Vista '; else printf 'Windows Server 2008 '; fi
case $code in
  1) printf 'Ultimate Edition' ;;
  2) printf 'Home Basic Edition' ;;
  3) printf 'Home Premium Edition' ;;
  4|10) printf 'Enterprise Edition' ;;
  6) printf 'Business Edition' ;;
  7) printf 'Standard Edition' ;;
  8) printf 'Datacenter Edition' ;;
  9) printf 'Small Business Server' ;;
  11) printf 'Starter Edition' ;;
  12) printf 'Datacenter Edition (core installation)' ;;
  13) printf 'Standard Edition (core installation)' ;;
  14) printf 'Enterprise Edition (core installation)' ;;
  15) printf 'Enterprise Edition for Itanium-based Systems' ;;
  17) printf 'Web Server Edition' ;;
  18) printf 'Cluster Server Edition' ;;
  25) printf 'Small Business Server Premium Edition' ;;
esac
exit 0

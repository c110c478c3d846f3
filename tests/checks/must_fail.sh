#!/bin/bash
# Runs a check that is meant to fail, and passes only where it fails as it
# must: with an exit status other than 0, and other than 77, which is a
# skip, not a failure; and saying what MESSAGE matches (an extended regular
# expression, as grep -E reads it) in what it prints:
#   must_fail.sh MESSAGE COMMAND [ARGUMENT...]
# What COMMAND printed is shown, then the verdict.
set -u
[[ $# -ge 2 && -n $1 ]] || { echo "usage: must_fail.sh MESSAGE COMMAND [ARGUMENT...]" >&2; exit 2; }
message=$1
shift
said=$("$@" 2>&1 < /dev/null)
status=$?
printf '%s\n' "$said"
if [ "$status" -eq 0 ] || [ "$status" -eq 77 ]; then
  echo "FAIL: the check did not fail (exit status $status)"
  exit 1
fi
if ! grep -a -qE -- "$message" <<< "$said"; then
  echo "FAIL: the check failed (exit status $status) without saying what matches: $message"
  exit 1
fi
echo "PASS: the check failed (exit status $status), saying what matches: $message"

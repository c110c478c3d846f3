#!/bin/bash
# A check that cannot run here fails, unless skips are allowed
# (ALLOW_SKIPS=1): then it exits 77, which ctest shows as not run; and a
# check that failed already fails still. Both through skip in
# test-lib.sh itself and through a Wine case whose runner cannot run its
# programs here (fake_wine.sh, exiting 77 as tools/wine/run.sh does):
#   check_skip.sh
set -u
here=$(dirname "$(realpath "$0")")
tests=$here/..
source "$here/../test-lib.sh"
make_scratch

# The checks, run by bash with the tests' folder as $1 and the scratch
# folder as $2: skip alone, skip after a failed check, and a Wine case.
# shellcheck disable=SC2016 # $1 and $2 are the check's, as bash -c runs it
alone='source "$1/test-lib.sh"; skip "no loader"'
# shellcheck disable=SC2016 # $1 and $2 are the check's, as bash -c runs it
after_failure='source "$1/test-lib.sh"; fail "a wrong text"; skip "no loader"'
# shellcheck disable=SC2016 # $1 and $2 are the check's, as bash -c runs it
wine_case='FAKE_WINE_STATUS=77 "$1/wine/check_on_wine.sh" --stands-for "2 6 0 1" --width 64 vista "$1/wine/fake_wine.sh" "$2/osedition.exe" "$1/wine/fake_wine.sh"'
# name|the check|ALLOW_SKIPS (unset: not set)|status|what it says
cases=(
  "not allowed|$alone|unset|1|FAIL: not run here: no loader (make test ALLOW_SKIPS=1 lets it skip)"
  "not allowed, 0|$alone|0|1|FAIL: not run here: no loader"
  "allowed|$alone|1|77|SKIPPED: no loader"
  "allowed, neither 0 nor 1|$alone|yes|1|FAIL: not run here: no loader"
  "allowed, after a failed check|$after_failure|1|1|FAIL: the failed checks above; then not run here: no loader"
  "Wine case, not allowed|$wine_case|unset|1|FAIL: not run here: as vista: cannot run"
  "Wine case, allowed|$wine_case|1|77|SKIPPED: as vista: cannot run"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name check allowed status must_say <<< "$case"
  if [ "$allowed" = unset ]; then
    said=$(env -u ALLOW_SKIPS bash -c "$check" _ "$tests" "$scratch" 2>&1)
  else
    said=$(ALLOW_SKIPS=$allowed bash -c "$check" _ "$tests" "$scratch" 2>&1)
  fi
  got=$?
  if [ "$got" -ne "$status" ] || ! grep -a -qF -- "$must_say" <<< "$said"; then
    fail "$name: exit $got, expected $status and '$must_say'; said: $said"
  else
    echo "$name: exit $got, '$must_say'"
  fi
done
finish

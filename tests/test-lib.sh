# shellcheck shell=bash
# What the test scripts share: fail, skip and finish, judge, a scratch
# folder, a snapshot, and captured output read as the bytes it is. Source
# it.
failures=0
first_failure=""
# A make that a test runs is as a person types it, not a sub-make of the
# make that runs the tests.
unset MAKEFLAGS MAKELEVEL MFLAGS

# fail MESSAGE...: records a failed check, saying what was found.
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
  [ -n "$first_failure" ] || first_failure=$*
}

# skip REASON...: ends a check that cannot run here. What did not run is
# not proven, so it fails, unless make test ALLOW_SKIPS=1 allowed it: then
# it exits 77, which ctest counts as skipped (SKIP_RETURN_CODE).
skip() {
  if [ "$failures" -ne 0 ]; then
    echo "FAIL: the failed checks above; then not run here: $*"
    exit 1
  fi
  if [ "${ALLOW_SKIPS:-0}" = 1 ]; then
    echo "SKIPPED: $*"
    exit 77
  fi
  echo "FAIL: not run here: $* (make test ALLOW_SKIPS=1 lets it skip)"
  exit 1
}

# finish: the verdict, last, so that it is the line a reader is shown.
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "FAIL: $failures of its checks failed, the first: $first_failure"
    exit 1
  fi
  echo PASS
  exit 0
}

# judge NAME STATUS SAID [MUST_SAY]: a case of a check's own test, which
# ran the check on input made for it: without MUST_SAY the check must have
# passed (STATUS 0), with it failed (STATUS neither 0 nor 77, a skip),
# saying MUST_SAY (a fixed string) in what it SAID.
judge() {
  local name=$1 status=$2 said=$3 must_say=${4:-}
  if [ -z "$must_say" ] && [ "$status" -ne 0 ]; then
    fail "$name: the check failed (exit status $status): $(grep -a -m 1 '^FAIL' <<< "$said")"
  elif [ -z "$must_say" ]; then
    echo "$name: passes"
  elif [ "$status" -eq 0 ] || [ "$status" -eq 77 ] || ! grep -a -q -F -- "$must_say" <<< "$said"; then
    fail "$name: exit status $status, and no line says '$must_say': $(grep -a -m 1 '^FAIL' <<< "$said")"
  else
    echo "$name: fails: $(grep -a -m 1 -F -- "$must_say" <<< "$said")"
  fi
}

# make_scratch: sets scratch to a folder of the script's own in TMPDIR,
# removed however the script ends, after the script's at_exit STATUS,
# where it has one (which stops a server of its own, say); STATUS is the
# script's exit status, over 128 where a signal ended it. Stopped by Ctrl-C, a
# script ends as soon as the command of the moment does, whatever that
# command did with the signal, and by the signal, so that a script that
# ran it stops too; TERM and a hang-up end it at once. Cleaning up, it
# takes no more signals: a hang-up follows Ctrl-C where make's session
# ends with make, and ctest, gone, reads no more output.
make_scratch() {
  scratch=$(mktemp -d) || exit 1
  # shellcheck disable=SC2154 # the trap's first word sets it
  trap 'exit_status=$?; trap "" INT TERM HUP PIPE
        ! declare -F at_exit > /dev/null || at_exit "$exit_status"; rm -rf "$scratch"' EXIT
  trap 'trap - INT; kill -INT $$' INT
}

# snapshot PATH: what PATH holds, with each entry's kind, size, inode,
# owner, mode and times, or "absent", to compare before and after.
snapshot() {
  [ -e "$1" ] || [ -L "$1" ] || { echo absent; return; }
  find "$1" -printf '%y %P %s %i %U %m %T@ %C@\n' | sort
}

# visible: its stdin's first 300 bytes on one line, as cat -A shows them:
# a line's end as $, a control character as ^X (a NUL as ^@), a byte above
# 127 as M-X.
visible() {
  head -c 300 | cat -A | tr -d '\n'
}

# not_text FILE: why FILE, captured output, is not text (a NUL byte, as
# UTF-16 has; bytes that are not UTF-8), or nothing where it is. grep takes
# such a file for a binary one, and prints no line of it.
not_text() {
  if [ "$(tr -cd '\000' < "$1" | wc -c)" -ne 0 ]; then
    echo "a NUL byte: not text, UTF-16 maybe"
  elif ! iconv -f UTF-8 -t UTF-8 < "$1" > /dev/null 2>&1; then
    echo "bytes that are not UTF-8"
  fi
}

# foreign_bytes FILE REGEX: what of FILE, a program's captured stderr, is
# not in lines that match REGEX (the lines its runner, Wine say, writes
# itself; empty: none), shown by visible between quotes; nothing where
# there is none. A FILE that is not text is shown whole, with why.
foreign_bytes() {
  local file=$1 regex=$2 why shown status
  why=$(not_text "$file")
  if [ -n "$why" ] || [ -z "$regex" ]; then
    shown=$(visible < "$file")
  else
    shown=$(LC_ALL=C grep -a -v -E -- "$regex" "$file" | visible; exit "${PIPESTATUS[0]}")
    status=$?
    # 0: lines of its own found; 1: none; more: grep could not tell.
    if [ "$status" -gt 1 ]; then
      echo "'$(visible < "$file")' (grep could not read it: exit status $status)"
      return
    fi
  fi
  [ -z "$shown$why" ] || echo "'$shown'${why:+ ($why)}"
}

#!/bin/bash
# Ctrl-C at any point of the release tests leaves nothing behind: the
# package's test (check_release.sh, which makes releases through make) is
# stopped, as a terminal stops what runs in it, at moments through its
# run, and then its TMPDIR holds nothing and SOURCE_DIR's build/ nothing
# new:
#   check_release_interrupted.sh SOURCE_DIR PROGRAM32 PROGRAM64 SECONDS...
set -u
here=$(dirname "$(realpath "$0")")
source "$here/../test-lib.sh"
[ $# -ge 4 ] || { echo "usage: check_release_interrupted.sh SOURCE_DIR PROGRAM32 PROGRAM64 SECONDS..." >&2; exit 2; }
source_dir=$1 program32=$2 program64=$3
shift 3
make_scratch
build_before=$(ls -A "$source_dir/build")
for seconds in "$@"; do
  tmp=$scratch/tmp-$seconds
  mkdir "$tmp"
  # With job control on, the test runs in a process group of its own, and
  # takes SIGINT as a command at a terminal does (a background command of
  # a script ignores it).
  set -m
  TMPDIR=$tmp "$here/check_release.sh" "$source_dir" "$program32" "$program64" \
    < /dev/null > "$scratch/said-$seconds" 2>&1 &
  group=$!
  set +m
  sleep "$seconds"
  running=0
  ! kill -INT -- "-$group" 2> /dev/null || running=1
  wait "$group"
  status=$?
  # What the test still ran in the background would show in a moment.
  sleep 1
  left=$(find "$tmp" -mindepth 1 | head -n 5)
  last=$(grep -a -v '^  ' "$scratch/said-$seconds" | tail -n 1)
  if [ "$running" -eq 0 ]; then
    fail "after $seconds s the test had ended already, so nothing was stopped: $last"
  elif [ -n "$left" ]; then
    fail "stopped after $seconds s (at '$last'): TMPDIR holds $left"
  else
    echo "stopped after $seconds s, at '$last' (exit status $status): TMPDIR is empty"
  fi
done
[ "$(ls -A "$source_dir/build")" = "$build_before" ] ||
  fail "the checkout's build/ holds what the stopped tests left: $(ls -A "$source_dir/build")"
finish

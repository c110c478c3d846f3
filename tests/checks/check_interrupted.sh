#!/bin/bash
# Ctrl-C at any point of a test leaves nothing behind: COMMAND, a test, is
# stopped as a terminal stops what runs in it, at each moment, SECONDS
# into a run of its own, and then the TMPDIR of that run holds nothing:
#   check_interrupted.sh "SECONDS..." COMMAND...
set -u
source "$(dirname "$(realpath "$0")")/../test-lib.sh"
read -r -a moments <<< "${1:-}"
shift
[[ ${#moments[@]} -gt 0 && $# -gt 0 ]] || { echo "usage: check_interrupted.sh \"SECONDS...\" COMMAND..." >&2; exit 2; }
make_scratch
for seconds in "${moments[@]}"; do
  tmp=$scratch/tmp-$seconds
  mkdir "$tmp"
  # With job control on, the test runs in a process group of its own, and
  # takes SIGINT as a command at a terminal does (a background command of
  # a script ignores it).
  set -m
  TMPDIR=$tmp "$@" < /dev/null > "$scratch/said-$seconds" 2>&1 &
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
finish

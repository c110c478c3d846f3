#!/bin/bash
# Ctrl-C at any point of a test stops it at once and leaves nothing
# behind: COMMAND, a test, is stopped as a terminal stops what runs in it,
# at each moment, SECONDS into a run of its own; it must end within 10 s,
# with all it started, and then the TMPDIR of that run hold nothing. The
# first moment sends Ctrl-C alone, as at a terminal that stays; a moment
# between, the hang-up alone, as when the terminal closes; the last,
# Ctrl-C and then the hang-up that comes where make's session ends with
# make, as under script: ctest ends at once, and its tests must clean up
# regardless. With --then-passes, COMMAND then runs to its end, and must
# pass: what a stopped run left in the checkout does not trip the next
# one.
#   check_interrupted.sh [--then-passes] "SECONDS..." COMMAND...
set -u
source "$(dirname "$(realpath "$0")")/../test-lib.sh"
then_passes=0
[ "${1:-}" != --then-passes ] || { then_passes=1; shift; }
read -r -a moments <<< "${1:-}"
shift
[[ ${#moments[@]} -gt 0 && $# -gt 0 ]] || { echo "usage: check_interrupted.sh [--then-passes] \"SECONDS...\" COMMAND..." >&2; exit 2; }
within=10
# stop_test SIGNAL...: the signals to the test's group, a moment apart;
# where the test has not ended within seconds, it is killed, with its
# group, and stop_test fails. (A group's id stays its own while any
# process is in it.)
stop_test() {
  kill -0 -- "-$group" 2> /dev/null || return 0
  kill -"$1" -- "-$group" 2> /dev/null
  shift
  local signal
  for signal; do
    sleep 0.1
    kill -"$signal" -- "-$group" 2> /dev/null
  done
  for ((tenths = 0; tenths < within * 10; tenths++)); do
    kill -0 "$group" 2> /dev/null || return 0
    sleep 0.1
  done
  kill -KILL -- "-$group" 2> /dev/null
  return 1
}
# Stopped itself, it stops the test it runs first, which is in a group of
# its own, so that nothing writes on into the scratch folder.
# shellcheck disable=SC2317 # make_scratch's trap runs it
at_exit() {
  [ -z "$group" ] || { stop_test INT; wait "$group" 2> /dev/null; }
}
group=
make_scratch
for seconds in "${moments[@]}"; do
  tmp=$scratch/tmp-$seconds
  mkdir "$tmp"
  if [ "$seconds" = "${moments[-1]}" ]; then
    signals=(INT HUP)
  elif [ "$seconds" = "${moments[0]}" ]; then
    signals=(INT)
  else
    signals=(HUP)
  fi
  # With job control on, the test runs in a process group of its own, and
  # takes SIGINT as a command at a terminal does (a background command of
  # a script ignores it).
  set -m
  TMPDIR=$tmp "$@" < /dev/null > "$scratch/said-$seconds" 2>&1 &
  group=$!
  set +m
  sleep "$seconds"
  # The test itself runs, not only what it may have left in its group.
  state=$(ps -o stat= -p "$group")
  running=0 ended=1
  [[ -z $state || $state == Z* ]] || running=1
  stopped=$SECONDS
  [ "$running" -eq 0 ] || stop_test "${signals[@]}" || ended=0
  wait "$group"
  status=$?
  took=$((SECONDS - stopped))
  # What the test still ran in the background would show in a moment.
  sleep 1
  # (A process that ended waits, a zombie, for its parent to take its
  # status: it does not run on.)
  outlived=$(ps -e -o pgid=,pid=,stat=,args= |
               awk -v group="$group" '$1 == group && $3 !~ /^Z/ {$1 = ""; print}' | head -n 3)
  left=$(find "$tmp" -mindepth 1 | head -n 5)
  last=$(grep -a -v '^  ' "$scratch/said-$seconds" | tail -n 1)
  stopped_by="${signals[*]}"
  what="stopped by ${stopped_by// / and } after $seconds s"
  if [ "$running" -eq 0 ]; then
    fail "after $seconds s the test had ended already, so nothing was stopped: $last"
  elif [ "$ended" -eq 0 ]; then
    fail "$what (at '$last'), it had not ended $within s later, and was killed"
  elif [ -n "$outlived" ]; then
    fail "$what (at '$last'), what it started runs on: $outlived"
    kill -KILL -- "-$group" 2> /dev/null
  elif [ -n "$left" ]; then
    fail "$what (at '$last'): TMPDIR holds $left"
  else
    echo "$what, at '$last', it ended (exit status $status) $took s later: TMPDIR is empty"
  fi
  group=
done
if [ "$then_passes" -eq 1 ]; then
  said=$("$@" < /dev/null 2>&1) || fail "run to its end, after the stopped runs, it failed: $(tail -n 3 <<< "$said")"
  [ "$failures" -ne 0 ] || echo "run to its end, after the stopped runs, it passed"
fi
finish

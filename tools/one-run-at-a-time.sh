#!/bin/bash
# Runs COMMAND as the only make run of this checkout that uses build/ and
# its Wine prefix, waiting for the one before it to finish:
#   one-run-at-a-time.sh DESCRIPTION COMMAND [ARGUMENT...]
# The lock is build/make.lock, held by this script while COMMAND runs, not
# by COMMAND itself: a Wine server that outlives the run does not keep it.
# DESCRIPTION ("make test", say) is what a run that waits is told.
set -u
top=$(realpath "$(dirname "$0")/..")
description=$1
shift
mkdir -p "$top/build" || exit 1
lock=$top/build/make.lock
[ -e "$lock" ] || : >> "$lock" || exit 1
exec 9< "$lock" || exit 1
if ! flock -n 9; then
  echo "$description waits for the other make run in this checkout to finish: $(cat "$lock")" >&2
  flock 9 || exit 1
fi
printf '%s (process %s, started %s)\n' "$description" "$$" "$(date '+%H:%M:%S')" > "$lock" 2>/dev/null
"$@" 9<&-

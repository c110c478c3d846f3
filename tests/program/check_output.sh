#!/bin/bash
# Runs a program as a script would and checks what leaves the process:
#   check_output.sh [--quick] [--keep-stdout-open] [--runner-stderr REGEX]
#                   EXPECTED COMMAND [ARGUMENT...]
# stdout must be exactly EXPECTED, byte for byte, with no line terminator,
# stderr must stay empty, and the exit status must be 0, whatever arguments
# the program is given. Unless --quick, the program also runs with stdout
# closed and with stdout on a full device, where it must still exit 0, say
# nothing on stderr and not crash.
# --keep-stdout-open leaves out the closed stdout, for runners such as Wine
# that reuse a closed descriptor 1 for a file of their own, so that what the
# program writes would land there instead of failing.
# --runner-stderr REGEX: lines of stderr that match REGEX are the runner's
# own (Wine's, say), not the program's, and are let pass.
set -u
source "$(dirname "$(realpath "$0")")/../test-lib.sh"
quick=0
closed_stdout=1
runner_stderr=''
while [ $# -gt 0 ]; do
  case $1 in
    --quick) quick=1; shift ;;
    --keep-stdout-open) closed_stdout=0; shift ;;
    --runner-stderr) runner_stderr=$2; shift 2 ;;
    *) break ;;
  esac
done
expected=$1; shift
make_scratch
printf '%s' "$expected" > "$scratch/expected"

# check_status_and_stderr LABEL STATUS: the run exited 0 and wrote nothing
# of its own to stderr (in $scratch/stderr), whatever its bytes.
check_status_and_stderr() {
  local label=$1 status=$2 foreign
  foreign=$(foreign_bytes "$scratch/stderr" "$runner_stderr")
  if [ "$status" -ne 0 ]; then
    fail "$label: exit status $status, expected 0; stderr: '$(visible < "$scratch/stderr")'"
  elif [ -n "$foreign" ]; then
    fail "$label: wrote to stderr: $foreign"
  fi
}

# run LABEL [ARGUMENT...]: one run, stdout into a file, checked.
run() {
  local label=$1; shift
  "$@" < /dev/null > "$scratch/stdout" 2> "$scratch/stderr"
  check_status_and_stderr "$label" $?
  if ! cmp -s "$scratch/stdout" "$scratch/expected"; then
    fail "$label: stdout '$(visible < "$scratch/stdout")', expected '$(visible < "$scratch/expected")'"
  fi
}

run "no arguments" "$@"
echo "stdout: '$(cat "$scratch/stdout")' ($(wc -c < "$scratch/stdout") bytes); stderr and exit status checked"
if [ "$quick" -eq 0 ]; then
  run "help arguments" "$@" /? --help -v
  run "format directives as arguments" "$@" '%s%s%s%n' '%x'
  run "a long argument" "$@" "$(printf 'A%.0s' {1..4000})"
  if [ "$closed_stdout" -eq 1 ]; then
    "$@" < /dev/null >&- 2> "$scratch/stderr"
    check_status_and_stderr "stdout closed" $?
  fi
  "$@" < /dev/null > /dev/full 2> "$scratch/stderr"
  check_status_and_stderr "stdout on /dev/full" $?
fi
finish

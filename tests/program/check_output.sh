#!/bin/bash
# Runs a program as a script would and checks what leaves the process:
#   check_output.sh [--quick] [--keep-stdout-open] EXPECTED COMMAND [ARGUMENT...]
# stdout must be exactly EXPECTED, byte for byte, with no line terminator,
# and the exit status 0, whatever arguments the program is given. Unless
# --quick, the program also runs with stdout closed and with stdout on a
# full device, where it must still exit 0 without a crash.
# --keep-stdout-open leaves out the closed stdout, for runners such as Wine
# that reuse a closed descriptor 1 for a file of their own, so that what the
# program writes would land there instead of failing.
set -u
quick=0
closed_stdout=1
while [ $# -gt 0 ]; do
  case $1 in
    --quick) quick=1; shift ;;
    --keep-stdout-open) closed_stdout=0; shift ;;
    *) break ;;
  esac
done
expected=$1; shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf '%s' "$expected" > "$scratch/expected"
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run LABEL [ARGUMENT...]: one run, stdout into a file, checked.
run() {
  local label=$1; shift
  "$@" > "$scratch/stdout" 2> "$scratch/stderr"
  local status=$?
  [ "$status" -eq 0 ] || fail "$label: exit status $status, expected 0;" \
    "stderr: $(head -c 500 "$scratch/stderr")"
  if ! cmp -s "$scratch/stdout" "$scratch/expected"; then
    fail "$label: stdout $(od -An -c "$scratch/stdout" | tr -s ' ' | head -c 300)," \
         "expected $(od -An -c "$scratch/expected" | tr -s ' ' | head -c 300)"
  fi
}

run "no arguments" "$@"
echo "stdout: '$(cat "$scratch/stdout")' ($(wc -c < "$scratch/stdout") bytes), exit 0 checked"
if [ "$quick" -eq 0 ]; then
  run "help arguments" "$@" /? --help -v
  run "format directives as arguments" "$@" '%s%s%s%n' '%x'
  run "a long argument" "$@" "$(printf 'A%.0s' {1..4000})"
  # The program itself says nothing on stderr; what a runner says there
  # is shown when the run fails.
  if [ "$closed_stdout" -eq 1 ]; then
    "$@" >&- 2> "$scratch/stderr"
    status=$?
    [ "$status" -eq 0 ] || fail "stdout closed: exit status $status, expected 0;" \
      "stderr: $(head -c 500 "$scratch/stderr")"
  fi
  "$@" > /dev/full 2> "$scratch/stderr"
  status=$?
  [ "$status" -eq 0 ] || fail "stdout on /dev/full: exit status $status, expected 0;" \
    "stderr: $(head -c 500 "$scratch/stderr")"
fi
[ "$failures" -eq 0 ] || exit 1
echo "PASS"

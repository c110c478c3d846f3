# shellcheck shell=bash
# What the test scripts share. Source it: it defines the functions below
# and those of tools/captured-output.sh, the count of failed checks and
# as_root, and unsets make's own variables, so that a make command that a
# test runs is as a person types it, not a sub-make of the make that runs
# the tests (whose command-line variables would reach it).
failures=0
# shellcheck source=../tools/captured-output.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tools/captured-output.sh"
unset MAKEFLAGS MAKELEVEL MFLAGS MAKEFILES GNUMAKEFLAGS

# Root's commands, as_root, a prefix: see make_scratch.
as_root=()

# fail MESSAGE...: records a failed check, saying what was found.
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# skip REASON...: ends a check that cannot run here (32-bit Wine cannot
# start, say). What was not run was not proven, so the check fails, unless
# the person allowed it (make test ALLOW_SKIPS=1 sets OSEDITION_ALLOW_SKIPS
# to 1): then it says SKIPPED and exits 77, which ctest counts as not run
# (SKIP_RETURN_CODE) and lists. A check that failed already fails still.
skip() {
  if [ "$failures" -ne 0 ]; then
    echo "FAIL: the failed checks above; then not run here: $*"
    exit 1
  fi
  if [ "${OSEDITION_ALLOW_SKIPS:-0}" = 1 ]; then
    echo "SKIPPED: $*"
    exit 77
  fi
  echo "FAIL: not run here: $* (make test ALLOW_SKIPS=1 lets it skip)"
  exit 1
}

# Ends the script: status 1 after any failed check, else PASS and 0.
finish() {
  [ "$failures" -eq 0 ] || exit 1
  echo PASS
  exit 0
}

# made_again FILE: the lines in FILE, a run's stderr, in which Wine's
# runner says it made again what Wine failed to do ("[wine] ... once
# more"), printed as they are, for make test's end to name.
made_again() {
  grep -a -E '^\[wine\] .+ once more$' "$1"
  return 0
}

# make_scratch FOLDER: sets scratch to a new folder of the script's own in
# FOLDER (made if need be), removed when the script ends, after Ctrl-C
# (INT), TERM or HUP too. FOLDER itself, and anything else in it, is never
# removed. A test that makes another user's files, or folders that others
# may write into, makes its scratch folder outside the checkout, in
# ${TMPDIR:-/tmp}: root's make refuses a checkout that holds them, which a
# test cut short would leave there.
# Sets as_root too, the prefix of root's commands: nothing as root;
# otherwise as-root.sh, with the scratch folder as the tester's own, for
# as long as the script runs.
make_scratch() {
  mkdir -p "$1" && scratch=$(mktemp -d "$1/scratch.XXXXXX") || exit 1
  # A Ctrl-C that comes as it removes the folder, at its end, reaches rm
  # too, and would leave half of it: rm runs with INT and TERM ignored.
  trap 'trap "" INT TERM; rm -rf "$scratch"' EXIT
  # A script stopped ends at once, whatever its command of the moment did
  # with the signal: without these, bash would go on where that command
  # took SIGINT and exited (git init does), and run the script to its end.
  trap 'exit 130' INT
  trap 'exit 143' TERM
  # Ctrl-C ends ctest too, which reads what the test prints: the test's next
  # line would kill it (SIGPIPE) before it cleaned up.
  trap 'exit 141' PIPE
  as_root=()
  # shellcheck disable=SC2034 # read by the scripts that source this file
  [ "$EUID" -eq 0 ] || as_root=("$(dirname "$(realpath "${BASH_SOURCE[0]}")")/as-root.sh" --while "$$" "$scratch")
}

# snapshot PATH: the kind, name, size, inode, owner, mode and times of
# everything in PATH, or "absent", to compare before and after: a write,
# a chmod or a chown changes the change time (ctime), which no one can set
# back, and a file put in another's place has another inode.
snapshot() {
  [ -e "$1" ] || [ -L "$1" ] || { echo absent; return; }
  find "$1" -printf '%y %P %s %i %U %m %T@ %C@\n' | sort
}

#!/bin/bash
# Builds every preset and runs every test: static analysis, each preset's
# tests in turn, then the table of what Wine saw:
#   test.sh PRESET...
# All of them run; the run fails when anything failed, each preset's
# verdict being ctest's own exit status. A check that cannot run here (a
# Windows program where 32-bit Wine cannot start, say) fails by itself,
# unless ALLOW_SKIPS=1: then it skips, and ctest counts it as not run. The
# run ends with the time each step took, the build included; each test
# that passed only when ctest ran it again (the Windows presets' repeat),
# with the first line of its first run's output that says FAIL; each test
# in which Wine failed to start a program, or reg failed, and its runner
# made it again, with the runner's line; each test
# that ctest did not run, with the first line of its output that says
# SKIPPED; and the verdict: on failure, each test that failed, with the
# first line of its output that says FAIL. Each test named comes with the
# command that shows it alone, and a GoogleTest program with the command
# that runs its failed cases alone. Every list is ctest's own record of
# the run, the same on a terminal as in a file.
set -u
cd "$(dirname "$0")/.." || exit 1
# The checkout, as ctest's record names the programs in it.
top=$(pwd -P)
[ $# -gt 0 ] || { echo "usage: test.sh PRESET..." >&2; exit 2; }
case ${ALLOW_SKIPS:-0} in
  0|1) ;;
  *) echo "ALLOW_SKIPS is 0 or 1, not '${ALLOW_SKIPS}'" >&2; exit 2 ;;
esac
# The checks read it (skip in tests/test-lib.sh).
export OSEDITION_ALLOW_SKIPS=${ALLOW_SKIPS:-0}

failed=""
failed_tests=""
not_run=""
second_runs=""
restarted=""
timings=""
# timed NAME COMMAND...: runs COMMAND, and notes how long it took.
timed() {
  local name=$1 started=$EPOCHREALTIME status
  shift
  "$@"
  status=$?
  timings+=$(awk -v name="$name" -v from="$started" -v to="$EPOCHREALTIME" \
    'BEGIN { printf "  %-10s %6.1f s", name, to - from }')$'\n'
  return "$status"
}

# described WORD LOG NAME...: for each test NAME, a line of four fields,
# apart by the unit separator (octal 037, which no field holds), from
# ctest's LOG (LastTest.log), which holds a record of each run of a test,
# a test that ran again (ctest's repeat) two: NAME; the first line of its
# output that says WORD, from its first run where that has one (a failed
# first run says FAIL); the program its command starts; and
# the GoogleTest cases that its last run names as failed ("[  FAILED  ]
# NAME..."), colon apart.
described() {
  local word=$1 log=$2
  shift 2
  printf '%s\n' "$@" | LC_ALL=C awk -v word="$word" '
    NR == FNR { wanted[$0] = 1; next }
    /^[0-9]+\/[0-9]+ Test: / {
      name = $3; output = 0
      if (name in wanted) { runs[name]++; cases[name] = "" }
      next
    }
    /^Command: "/ && name in wanted && !(name in program) {
      rest = substr($0, 11); program[name] = substr(rest, 1, index(rest, "\"") - 1); next
    }
    /^Output:$/ { output = 1; next }
    /^<end of output>$/ { output = 0; next }
    !output || !(name in wanted) { next }
    !(name in first) && index($0, word) { first[name] = $0 }
    match($0, /^\[  FAILED  \] [A-Za-z_][A-Za-z0-9_\/.]*/) {
      failed_case = substr($0, 14, RLENGTH - 13)
      if (!((name, runs[name], failed_case) in listed)) {
        listed[name, runs[name], failed_case] = 1
        cases[name] = cases[name] (cases[name] == "" ? "" : ":") failed_case
      }
    }
    END {
      for (name in wanted)
        printf "%s\037%s\037%s\037%s\n", name,
          (name in first ? first[name] : "(no line of its output says " word ")"),
          program[name], cases[name]
    }
  ' - "$log" | sort
}

# ran_again LOG: the tests that ctest's LOG (LastTest.log) holds more than
# one record of: each ran again after its first run failed.
ran_again() {
  [ -f "$1" ] || return 0
  LC_ALL=C awk '/^[0-9]+\/[0-9]+ Test: / { runs[$3]++ }
                END { for (name in runs) if (runs[name] > 1) print name }' "$1" | sort
}

# Wine's runner says so on a line of its own where Wine failed to start a
# program, or reg failed, and it made it again ("[wine] ... once more",
# see tools/wine/), which the Wine cases pass on to their output. Only the
# Windows presets run Wine itself: elsewhere such a line is a fake
# runner's, the test data of the Wine cases' own tests.
runner_says='[wine] '
wine_presets=" win32 win64 "

# restarted_tests LOG: the tests whose output in ctest's LOG (LastTest.log)
# holds a line of the runner's that says it made something once more.
restarted_tests() {
  [ -f "$1" ] || return 0
  LC_ALL=C awk -v line="$runner_says" '
    /^[0-9]+\/[0-9]+ Test: / { name = $3; output = 0; next }
    /^Output:$/ { output = 1; next }
    /^<end of output>$/ { output = 0; next }
    output && index($0, line) == 1 && / once more$/ { print name }
  ' "$1" | sort -u
}

# word WORD: WORD as a shell reads it: as it is where it holds no character
# that a shell reads otherwise, else between single quotes.
word() {
  if [[ $1 =~ ^[A-Za-z0-9_./:=@%+-]+$ ]]; then
    printf '%s' "$1"
  else
    printf "'%s'" "${1//\'/\'\\\'\'}"
  fi
}

# listing PRESET WORD LOG NAME...: for each test NAME of PRESET, a line
# "  PRESET: NAME: " and the first line of its output in LOG that says
# WORD; then the command that shows the test alone, and for a GoogleTest
# program whose cases failed, the command that runs those cases alone.
listing() {
  local preset=$1 word=$2 log=$3 name line program cases escaped
  shift 3
  while IFS=$'\037' read -r name line program cases; do
    echo "  $preset: $name: $line"
    # shellcheck disable=SC2001 # a class of characters, each escaped
    escaped=$(sed 's/[][\.*^$+?(){}|]/\\&/g' <<< "$name")
    echo "    alone: ctest --preset $preset -V -R $(word "^$escaped\$")"
    if [ -n "$cases" ] && [ -n "$program" ]; then
      program=${program#"$top"/}
      program=${program#"$PWD"/}
      # A name without a slash would be looked for on the PATH.
      [[ $program == */* ]] || program=./$program
      echo "    its failed cases alone: $(word "$program") $(word "--gtest_filter=$cases")"
    fi
  done < <(described "$word" "$log" "$@")
}

# listed RECORD: the names of the tests in one of ctest's lists of this run
# (LastTestsFailed.log, LastTestsDisabled.log: "NUMBER:NAME" a line), none
# where ctest wrote no such list.
listed() {
  [ -f "$1" ] && sed 's/^[0-9]*://' "$1"
}

if ! timed build tools/build.sh "$@"; then
  printf 'Time taken:\n%s' "$timings"
  echo "FAILED: the build (its errors are above)"
  exit 1
fi
timed lint tools/lint.sh || failed=" lint"
rm -rf build/win64/wine-report build/win32/wine-report
for preset in "$@"; do
  echo "== tests of $preset"
  case $preset in
    win64) (source tools/wine/wine-env.sh && wine_use_prefix "$PWD/build/wine-prefix" &&
              wine_prefix_made) ||
             echo "   (the first Wine test creates the Wine prefix build/wine-prefix: about 20 s, minutes where 32-bit Wine is slow)" ;;
    win32) echo "   ($(tools/i386-pace.sh))" ;;
  esac
  # What failed, what did not run and what ran again, from ctest's own
  # record of the run, not from its screen, which it colours on a
  # terminal. ctest writes each list only where it names a test, and its
  # log only once it ends: an earlier run's go first.
  record=build/$preset/Testing/Temporary
  rm -f "$record/LastTestsFailed.log" "$record/LastTestsDisabled.log" "$record/LastTest.log"
  # No test reads the terminal (Wine's cmd would wait on it for input).
  if ! timed "$preset" ctest --preset "$preset" < /dev/null; then
    failed="$failed $preset"
    names=$(listed "$record/LastTestsFailed.log")
    if [ -n "$names" ]; then
      # shellcheck disable=SC2086 # test names hold no blank
      failed_tests+=$(listing "$preset" FAIL "$record/LastTest.log" $names)$'\n'
    else
      failed_tests+="  $preset: ctest named no test that failed (what it said is above)"$'\n'
    fi
  fi
  # Skipped and disabled tests, ctest's "did not run", with why.
  names=$(listed "$record/LastTestsDisabled.log")
  if [ -n "$names" ]; then
    # shellcheck disable=SC2086 # test names hold no blank
    not_run+=$(listing "$preset" SKIPPED "$record/LastTest.log" $names)$'\n'
  fi
  # The tests that failed, then passed when ctest ran them again (the
  # Windows presets' repeat): what their first run said.
  names=$(comm -23 <(ran_again "$record/LastTest.log") <(listed "$record/LastTestsFailed.log" | sort))
  if [ -n "$names" ]; then
    # shellcheck disable=SC2086 # test names hold no blank
    second_runs+=$(listing "$preset" FAIL "$record/LastTest.log" $names)$'\n'
  fi
  # The tests in which Wine's runner made something again.
  names=""
  [[ $wine_presets != *" $preset "* ]] || names=$(restarted_tests "$record/LastTest.log")
  if [ -n "$names" ]; then
    # shellcheck disable=SC2086 # test names hold no blank
    restarted+=$(listing "$preset" "$runner_says" "$record/LastTest.log" $names)$'\n'
  fi
done
tools/wine-summary.sh
echo "Time taken:"
printf '%s' "$timings"

if [ -n "$second_runs" ]; then
  echo "Passed only on a second run, each with the line of its first run that says FAIL:"
  printf '%s' "$second_runs"
fi
if [ -n "$restarted" ]; then
  echo "Wine failed, and its runner made it again, in:"
  printf '%s' "$restarted"
fi
if [ -n "$not_run" ]; then
  echo "Not run, so not proven here:"
  printf '%s' "$not_run"
fi
if [ -n "$failed" ]; then
  [ -z "$failed_tests" ] || printf 'Failed:\n%s' "$failed_tests"
  echo "FAILED:$failed"
  exit 1
fi
if [ -n "$not_run" ]; then
  echo "All presets passed, with the tests above not run (ALLOW_SKIPS=1): $*"
else
  echo "All presets passed: $*"
fi

#!/bin/bash
# make test's verdict is ctest's, and a failure is named at the end: the
# project's Makefile and tools/test.sh, on a small project of real CMake
# presets in a checkout of its own, with the set-up and static analysis
# left out (an ensure-packages.sh and a lint.sh that find nothing):
#   check_test_runner.sh SOURCE_DIR FOLDER
# make test runs on a terminal, as a person runs it (script, of
# util-linux), where ctest colours what it prints; what it says is read
# with the colours taken out. Every test of the small project fails where
# its stdin is the terminal: nothing make test starts reads it.
# - Every preset passing: make test passes, and says so last.
# - A preset with a test that fails saying FAIL, and one with a test that
#   fails saying nothing (its exit status alone tells): make test fails,
#   and its last lines name each such test, with the first line of its
#   output that says FAIL, after the time each step took, the build's
#   included.
# - A test that skips, where skips are allowed: make test passes, naming
#   it with its SKIPPED line as not run.
# - ctest ending before it wrote its lists: make test fails, saying that
#   ctest named no test.
# - A preset that does not build: make test fails, saying so last, and runs
#   no test.
# Before each case, every preset's build folder holds lists of failed and
# skipped tests left by an earlier run, which no case may name.
# It works in a scratch folder of its own inside FOLDER.
set -u
source_dir=$1
here=$(dirname "$(realpath "$0")")
source "$here/../test-lib.sh"
make_scratch "$2"
[[ -f $source_dir/Makefile && -f $source_dir/tools/test.sh ]] ||
  { echo "FAIL: no Makefile and tools/test.sh in $source_dir"; exit 1; }

checkout=$scratch/checkout
mkdir -p "$checkout/tools"
cp "$source_dir/Makefile" "$source_dir"/tools/{test,build,configure,wine-summary,changeable-by-others}.sh \
  "$checkout/tools/" || exit 1
mv "$checkout/tools/Makefile" "$checkout/"
printf '#!/bin/sh\necho "lint: no findings"\n' > "$checkout/tools/lint.sh"
printf '#!/bin/sh\nexit 0\n' > "$checkout/tools/ensure-packages.sh"
chmod +x "$checkout/tools/lint.sh" "$checkout/tools/ensure-packages.sh"
# One preset a kind of project: every test passes; one test fails
# saying FAIL (twice: the first is the one to name) beside one that passes;
# one fails silently; one skips; one ends ctest; the project does not
# configure.
cat > "$checkout/CMakeLists.txt" <<'PROJECT'
cmake_minimum_required(VERSION 3.25)
project(verdict NONE)
enable_testing()
# Each test fails first where its stdin is a terminal.
set(no_terminal "if [ -t 0 ]; then echo 'FAIL: its stdin is a terminal'; exit 1; fi")
add_test(NAME passes COMMAND sh -c "${no_terminal}")
if(KIND STREQUAL "breaks")
  add_test(NAME says_fail COMMAND sh -c "${no_terminal}; echo checking; echo 'FAIL: the text is broken'; echo 'FAIL: and more'; exit 1")
elseif(KIND STREQUAL "silent")
  add_test(NAME exits_1 COMMAND sh -c "${no_terminal}; exit 1")
elseif(KIND STREQUAL "skips")
  add_test(NAME cannot_run_here COMMAND sh -c "${no_terminal}; echo 'SKIPPED: no loader here'; exit 77")
  set_tests_properties(cannot_run_here PROPERTIES SKIP_RETURN_CODE 77)
elseif(KIND STREQUAL "ends")
  add_test(NAME ends_ctest COMMAND sh -c "${no_terminal}; kill -TERM $PPID; sleep 5")
elseif(KIND STREQUAL "unbuildable")
  message(FATAL_ERROR "this project does not configure")
endif()
PROJECT
presets=(passing breaks silent skips ends unbuildable)
{
  echo '{ "version": 6, "configurePresets": ['
  for preset in "${presets[@]}"; do
    # shellcheck disable=SC2016 # ${sourceDir} is CMake's, for the preset
    printf '{ "name": "%s", "binaryDir": "${sourceDir}/build/%s", "cacheVariables": { "KIND": "%s" } }' \
      "$preset" "$preset" "$preset"
    [ "$preset" = "${presets[-1]}" ] || echo ,
  done
  echo '], "buildPresets": ['
  for preset in "${presets[@]}"; do
    printf '{ "name": "%s", "configurePreset": "%s" }' "$preset" "$preset"
    [ "$preset" = "${presets[-1]}" ] || echo ,
  done
  echo '], "testPresets": ['
  for preset in "${presets[@]}"; do
    printf '{ "name": "%s", "configurePreset": "%s", "output": { "outputOnFailure": true } }' \
      "$preset" "$preset"
    [ "$preset" = "${presets[-1]}" ] || echo ,
  done
  echo '] }'
} > "$checkout/CMakePresets.json"

# name|presets|ALLOW_SKIPS|exit status 0 or not|what the last lines must
#   say, one fixed string a line
cases=(
  "every preset passing|passing|0|0|All presets passed: passing"
  "a test that fails saying FAIL, one that fails silently|passing breaks silent|0|1|Time taken:\n  build \n  breaks: says_fail: FAIL: the text is broken\n  silent: exits_1: (no line of its output says FAIL)\nFAILED: breaks silent"
  "a test that skips, skips allowed|passing skips|1|0|Not run, so not proven here\n  skips: cannot_run_here: SKIPPED: no loader here\nAll presets passed, with the tests above not run (ALLOW_SKIPS=1): passing skips"
  "ctest ending before its lists|passing ends|0|1|  ends: ctest named no test that failed\nFAILED: ends"
  "a preset that does not build|passing unbuildable|0|1|FAILED: the build"
)
coloured=0
for case in "${cases[@]}"; do
  IFS='|' read -r name case_presets allow_skips passes must_say <<< "$case"
  rm -rf "$checkout/build"
  for preset in "${presets[@]}"; do
    mkdir -p "$checkout/build/$preset/Testing/Temporary"
    for list in LastTestsFailed LastTestsDisabled; do
      echo "1:${list}_of_an_earlier_run" > "$checkout/build/$preset/Testing/Temporary/$list.log"
    done
  done
  # On a terminal of its own; the values reach the shell that script
  # starts as data, in its environment.
  # shellcheck disable=SC2016 # that shell expands them
  raw=$(cd "$checkout" && CASE_PRESETS=$case_presets CASE_ALLOW_SKIPS=$allow_skips SHELL=/bin/bash \
          script -qec 'make -s test PRESETS="$CASE_PRESETS" ALLOW_SKIPS="$CASE_ALLOW_SKIPS"' /dev/null \
          < /dev/null)
  status=$?
  [[ $raw == *$'\e['* ]] && coloured=1
  # Colours and the terminal's CRs taken out.
  said=$(sed 's/\x1b\[[0-9;]*m//g; s/\r$//' <<< "$raw")
  last=$(tail -n 12 <<< "$said")
  missing=$(printf '%b\n' "$must_say" | while IFS= read -r line; do
              grep -qF -- "$line" <<< "$last" || echo "'$line'"
            done)
  if { [ "$passes" = 0 ] && [ "$status" -ne 0 ]; } || { [ "$passes" != 0 ] && [ "$status" -eq 0 ]; }; then
    fail "$name: exit status $status; the last lines: $last"
  elif [ -n "$missing" ]; then
    fail "$name: the last lines do not say $missing: $last"
  elif grep -q 'of_an_earlier_run' <<< "$said"; then
    fail "$name: names a test of an earlier run's lists: $last"
  elif grep -q 'its stdin is a terminal' <<< "$said"; then
    fail "$name: a test had the terminal on its stdin: $(grep 'its stdin is a terminal' <<< "$said")"
  elif [[ $name == *"does not build"* ]] && grep -q '== tests of' <<< "$said"; then
    fail "$name: ran tests after the build failed"
  else
    echo "$name: exit status $status: $(grep -E '^(FAILED|All presets)' <<< "$last" | tail -n 1)"
  fi
done
# ctest colours its lists on a terminal alone: without a colour, the runs
# were not on one.
[ "$coloured" -eq 1 ] || fail "no run printed a colour: make test did not run on a terminal"
finish

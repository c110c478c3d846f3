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
# - A preset with a test that fails saying FAIL, and a GoogleTest program
#   whose cases fail, and one with a test that fails saying nothing (its
#   exit status alone tells): make test fails, and its last lines name each
#   such test, with the first line of its output that says FAIL, after the
#   time each step took, the build's included; each with the exact command
#   that shows it alone (its preset, and its name anchored, a dot escaped),
#   and the GoogleTest program with the command that runs its failed
#   cases alone (from its "[  FAILED  ]" lines).
# - A test that skips, where skips are allowed: make test passes, naming
#   it with its SKIPPED line as not run.
# - In a preset that runs a failed test once more (ctest's repeat, as the
#   Windows presets do), a test that fails once, then passes: make test
#   passes, naming it as passed only on a second run, with its first run's
#   FAIL line; a test that fails twice: make test fails, naming it, with
#   its first run's FAIL line, and not as passed.
# - A test of a Windows preset (win32) in whose output Wine's runner says
#   that it started a program once more, Wine having failed to start it:
#   make test passes, naming it with that line; the same line in another
#   preset, a fake runner's, is not named.
# - ctest ending before it wrote its lists: make test fails, saying that
#   ctest named no test.
# - A preset that does not build: make test fails, saying so last, and runs
#   no test.
# Before each case, every preset's build folder holds lists of failed and
# skipped tests, and a log with a test that ran twice, left by an earlier
# run, which no case may name.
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
# What test.sh says of 32-bit Wine before the win32 preset's tests.
printf '#!/bin/sh\necho "32-bit Wine: not looked at"\n' > "$checkout/tools/i386-pace.sh"
chmod +x "$checkout/tools/lint.sh" "$checkout/tools/ensure-packages.sh" "$checkout/tools/i386-pace.sh"
# A clone's .git: root's make refuses a checkout without one.
GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null git init -q "$checkout" || exit 1
# One preset a kind of project: every test passes; one test fails
# saying FAIL (twice: the first is the one to name), beside one that passes
# and a GoogleTest program of which two cases fail; one fails silently; one
# skips; one ends ctest; the project does not configure; one test fails on
# its first run alone, and one on every run, in presets that run a failed
# test once more.
cat > "$checkout/CMakeLists.txt" <<'PROJECT'
cmake_minimum_required(VERSION 3.25)
project(verdict NONE)
enable_testing()
# Each test fails first where its stdin is a terminal.
set(no_terminal "if [ -t 0 ]; then echo 'FAIL: its stdin is a terminal'; exit 1; fi")
add_test(NAME passes COMMAND sh -c "${no_terminal}")
# The line of Wine's runner that says it made a start again, as a Wine
# case passes it on.
set(made_again "[wine] Wine could not start osedition.exe: it failed to map the shared user data; starting it once more")
if(KIND STREQUAL "passing")
  # Said by a fake runner, outside the Windows presets: test data.
  add_test(NAME fake_runner COMMAND sh -c "${no_terminal}; echo '${made_again}'")
elseif(KIND STREQUAL "breaks")
  add_test(NAME text.says_fail COMMAND sh -c "${no_terminal}; echo checking; echo 'FAIL: the text is broken'; echo 'FAIL: and more'; exit 1")
  add_test(NAME unit.all COMMAND ${CMAKE_SOURCE_DIR}/tests/unit_tests)
elseif(KIND STREQUAL "silent")
  add_test(NAME exits_1 COMMAND sh -c "${no_terminal}; exit 1")
elseif(KIND STREQUAL "skips")
  add_test(NAME cannot_run_here COMMAND sh -c "${no_terminal}; echo 'SKIPPED: no loader here'; exit 77")
  set_tests_properties(cannot_run_here PROPERTIES SKIP_RETURN_CODE 77)
elseif(KIND STREQUAL "ends")
  add_test(NAME ends_ctest COMMAND sh -c "${no_terminal}; kill -TERM $PPID; sleep 5")
elseif(KIND STREQUAL "unbuildable")
  message(FATAL_ERROR "this project does not configure")
elseif(KIND STREQUAL "flaky")
  add_test(NAME fails.once COMMAND sh -c "${no_terminal}; if [ -e ran-once ]; then echo 'second run'; exit 0; fi; : > ran-once; echo 'FAIL: its first run'; exit 1")
elseif(KIND STREQUAL "win32")
  add_test(NAME starts_again COMMAND sh -c "${no_terminal}; echo '${made_again}'; echo 'PASS: it printed the text'")
elseif(KIND STREQUAL "twice")
  add_test(NAME fails_twice COMMAND sh -c "${no_terminal}; echo x >> runs; echo \"FAIL: run $(wc -l < runs)\"; exit 1")
endif()
PROJECT
# A GoogleTest program, as GoogleTest prints two failed cases of three.
mkdir -p "$checkout/tests"
cat > "$checkout/tests/unit_tests" <<'GTEST'
#!/bin/sh
if [ -t 0 ]; then echo 'FAIL: its stdin is a terminal'; exit 1; fi
cat <<'SAID'
[ RUN      ] Cases/VersionSixTest.PrefixThenEditionOfTheCode/Type1Code1
unit.cpp:141: Failure
FAIL: product type 1, code 1: text "b", expected "a"
[  FAILED  ] Cases/VersionSixTest.PrefixThenEditionOfTheCode/Type1Code1, where GetParam() = ('\x1' (1), code 1) (0 ms)
[ RUN      ] EditionText.Calls
unit.cpp:150: Failure
[  FAILED  ] EditionText.Calls (0 ms)
[ RUN      ] EditionText.Passes
[       OK ] EditionText.Passes (0 ms)
[==========] 3 tests from 2 test suites ran. (0 ms total)
[  PASSED  ] 1 test.
[  FAILED  ] 2 tests, listed below:
[  FAILED  ] Cases/VersionSixTest.PrefixThenEditionOfTheCode/Type1Code1, where GetParam() = ('\x1' (1), code 1)
[  FAILED  ] EditionText.Calls

 2 FAILED TESTS
SAID
exit 1
GTEST
chmod +x "$checkout/tests/unit_tests"
presets=(passing breaks silent skips ends unbuildable flaky twice win32)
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
    repeat=
    case $preset in
      flaky|twice) repeat=', "execution": { "repeat": { "mode": "until-pass", "count": 2 } }' ;;
    esac
    printf '{ "name": "%s", "configurePreset": "%s", "output": { "outputOnFailure": true }%s }' \
      "$preset" "$preset" "$repeat"
    [ "$preset" = "${presets[-1]}" ] || echo ,
  done
  echo '] }'
} > "$checkout/CMakePresets.json"

# name|presets|ALLOW_SKIPS|exit status 0 or not|what the last lines must
#   say, one fixed string a line|what they must not say, the same way
second="Passed only on a second run"
restarted="Wine failed, and its runner made it again, in:"
cases=(
  "every preset passing|passing|0|0|All presets passed: passing|$second\n$restarted"
  "a test that fails saying FAIL, GoogleTest cases that fail, one that fails silently|passing breaks silent|0|1|Time taken:\n  build \n  breaks: text.says_fail: FAIL: the text is broken\n    alone: ctest --preset breaks -V -R '^text\\\\.says_fail\$'\n  breaks: unit.all: FAIL: product type 1, code 1: text \"b\", expected \"a\"\n    alone: ctest --preset breaks -V -R '^unit\\\\.all\$'\n    its failed cases alone: tests/unit_tests --gtest_filter=Cases/VersionSixTest.PrefixThenEditionOfTheCode/Type1Code1:EditionText.Calls\n  silent: exits_1: (no line of its output says FAIL)\n    alone: ctest --preset silent -V -R '^exits_1\$'\nFAILED: breaks silent|$second"
  "a test that skips, skips allowed|passing skips|1|0|Not run, so not proven here\n  skips: cannot_run_here: SKIPPED: no loader here\n    alone: ctest --preset skips -V -R '^cannot_run_here\$'\nAll presets passed, with the tests above not run (ALLOW_SKIPS=1): passing skips|"
  "ctest ending before its lists|passing ends|0|1|  ends: ctest named no test that failed\nFAILED: ends|"
  "a preset that does not build|passing unbuildable|0|1|FAILED: the build|"
  "a test that fails once, then passes, run once more|passing flaky|0|0|$second, each with the line of its first run that says FAIL:\n  flaky: fails.once: FAIL: its first run\n    alone: ctest --preset flaky -V -R '^fails\\\\.once\$'\nAll presets passed: passing flaky|"
  "a test that fails twice, run once more|passing twice|0|1|Failed:\n  twice: fails_twice: FAIL: run 1\nFAILED: twice|$second"
  "a test in which Wine's runner started a program once more|passing win32|0|0|$restarted\n  win32: starts_again: [wine] Wine could not start osedition.exe: it failed to map the shared user data; starting it once more\n    alone: ctest --preset win32 -V -R '^starts_again\$'\nAll presets passed: passing win32|passing: fake_runner"
)
coloured=0
for case in "${cases[@]}"; do
  IFS='|' read -r name case_presets allow_skips passes must_say must_not_say <<< "$case"
  rm -rf "$checkout/build"
  for preset in "${presets[@]}"; do
    mkdir -p "$checkout/build/$preset/Testing/Temporary"
    for list in LastTestsFailed LastTestsDisabled; do
      echo "1:${list}_of_an_earlier_run" > "$checkout/build/$preset/Testing/Temporary/$list.log"
    done
    # A test that ran twice in the earlier run.
    printf '1/1 Test: ran_again_of_an_earlier_run\nOutput:\nFAIL: once\n<end of output>\n%.0s' 1 2 \
      > "$checkout/build/$preset/Testing/Temporary/LastTest.log"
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
  last=$(tail -n 20 <<< "$said")
  missing=$(printf '%b\n' "$must_say" | while IFS= read -r line; do
              grep -a -qF -- "$line" <<< "$last" || echo "'$line'"
            done)
  unwanted=$(printf '%b\n' "$must_not_say" | while IFS= read -r line; do
               [ -z "$line" ] || ! grep -a -qF -- "$line" <<< "$said" || echo "'$line'"
             done)
  if { [ "$passes" = 0 ] && [ "$status" -ne 0 ]; } || { [ "$passes" != 0 ] && [ "$status" -eq 0 ]; }; then
    fail "$name: exit status $status; the last lines: $last"
  elif [ -n "$missing" ]; then
    fail "$name: the last lines do not say $missing: $last"
  elif [ -n "$unwanted" ]; then
    fail "$name: it says $unwanted: $last"
  elif grep -a -q 'of_an_earlier_run' <<< "$said"; then
    fail "$name: names a test of an earlier run's lists: $last"
  elif grep -a -q 'its stdin is a terminal' <<< "$said"; then
    fail "$name: a test had the terminal on its stdin: $(grep -a 'its stdin is a terminal' <<< "$said")"
  elif [[ $name == *"does not build"* ]] && grep -a -q '== tests of' <<< "$said"; then
    fail "$name: ran tests after the build failed"
  else
    echo "$name: exit status $status: $(grep -a -E '^(FAILED|All presets)' <<< "$last" | tail -n 1)"
  fi
done
# ctest colours its lists on a terminal alone: without a colour, the runs
# were not on one.
[ "$coloured" -eq 1 ] || fail "no run printed a colour: make test did not run on a terminal"
finish

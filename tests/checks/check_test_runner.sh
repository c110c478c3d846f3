#!/bin/bash
# make test's verdict is ctest's, and a failure is named at the end: the
# project's Makefile and tools/test.sh, on a small project of real CMake
# presets in a checkout of its own, with the set-up and static analysis
# left out (an ensure-packages.sh and a lint.sh that find nothing):
#   check_test_runner.sh SOURCE_DIR FOLDER
# - Every preset passing: make test passes, and says so last.
# - A preset with a test that fails saying FAIL, and one with a test that
#   fails saying nothing (its exit status alone tells): make test fails,
#   and its last lines name each such test, with the first line of its
#   output that says FAIL, after the time each step took, the build's
#   included.
# - A preset that does not build: make test fails, saying so last, and runs
#   no test.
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
cp "$source_dir/Makefile" "$source_dir"/tools/{test,build,configure,wine-summary}.sh \
  "$checkout/tools/" || exit 1
mv "$checkout/tools/Makefile" "$checkout/"
printf '#!/bin/sh\necho "lint: no findings"\n' > "$checkout/tools/lint.sh"
printf '#!/bin/sh\nexit 0\n' > "$checkout/tools/ensure-packages.sh"
chmod +x "$checkout/tools/lint.sh" "$checkout/tools/ensure-packages.sh"
# One preset a kind of project: every test passes; one test fails
# saying FAIL (twice: the first is the one to name) beside one that passes;
# one fails silently; the project does not configure.
cat > "$checkout/CMakeLists.txt" <<'PROJECT'
cmake_minimum_required(VERSION 3.25)
project(verdict NONE)
enable_testing()
add_test(NAME passes COMMAND true)
if(KIND STREQUAL "breaks")
  add_test(NAME says_fail COMMAND sh -c "echo checking; echo 'FAIL: the text is broken'; echo 'FAIL: and more'; exit 1")
elseif(KIND STREQUAL "silent")
  add_test(NAME exits_1 COMMAND false)
elseif(KIND STREQUAL "unbuildable")
  message(FATAL_ERROR "this project does not configure")
endif()
PROJECT
presets=(passing breaks silent unbuildable)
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

# name|presets|exit status 0 or not|what the last lines must say, one
# fixed string a line
cases=(
  "every preset passing|passing|0|All presets passed: passing"
  "a test that fails saying FAIL, one that fails silently|passing breaks silent|1|Time taken:\n  build \n  breaks: says_fail: FAIL: the text is broken\n  silent: exits_1: (no line of its output says FAIL)\nFAILED: breaks silent"
  "a preset that does not build|passing unbuildable|1|FAILED: the build"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name case_presets passes must_say <<< "$case"
  rm -rf "$checkout/build"
  said=$(cd "$checkout" && make -s test PRESETS="$case_presets" ALLOW_SKIPS=0 2>&1 < /dev/null)
  status=$?
  last=$(tail -n 12 <<< "$said")
  missing=$(printf '%b\n' "$must_say" | while IFS= read -r line; do
              grep -qF -- "$line" <<< "$last" || echo "'$line'"
            done)
  if { [ "$passes" = 0 ] && [ "$status" -ne 0 ]; } || { [ "$passes" != 0 ] && [ "$status" -eq 0 ]; }; then
    fail "$name: exit status $status; the last lines: $last"
  elif [ -n "$missing" ]; then
    fail "$name: the last lines do not say $missing: $last"
  elif [[ $name == *"does not build"* ]] && grep -q '== tests of' <<< "$said"; then
    fail "$name: ran tests after the build failed"
  else
    echo "$name: exit status $status: $(grep -E '^(FAILED|All presets)' <<< "$last" | tail -n 1)"
  fi
done
finish

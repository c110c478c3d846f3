#!/bin/bash
# What make test says at its end beyond ctest (test-report.sh), on a small
# project of two presets, win64 and win32, as the Windows presets run
# their tests (a failed one once more, which only a Wine case may need):
#   check_test_report.sh TEST_REPORT
set -u
source "$(dirname "$(realpath "$0")")/../test-lib.sh"
report=$1
make_scratch
cd "$scratch" || exit 1
cat > CMakeLists.txt <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(report NONE)
enable_testing()
add_test(NAME wine.vista COMMAND echo "wine-report: vista      ${BITS}-bit 2 6 0 1 28     \"Windows Vista \"")
if(BITS EQUAL 64)
  add_test(NAME wine.winxp COMMAND echo "wine-report: winxp      ${BITS}-bit 2 5 1 1 28     \"\"")
  # It runs first, but is listed in the order of the cases.
  set_tests_properties(wine.winxp PROPERTIES COST 1000 LABELS wine)
endif()
add_test(NAME wine.flaky COMMAND sh -c "[ -e once ] || { touch once; echo 'FAIL: the first run broke'; exit 1; }")
add_test(NAME flaky COMMAND sh -c "[ -e twice ] || { touch twice; echo 'FAIL: a release differed'; exit 1; }")
set_tests_properties(wine.vista wine.flaky PROPERTIES LABELS wine)
add_test(NAME bad.case COMMAND sh -c "echo 'code 6: fails: FAIL: a sub-case that did as it should'; echo 'FAIL: the real reason'; exit 1")
add_test(NAME bad.case.more COMMAND true)
add_test(NAME crashes COMMAND sh -c "kill -SEGV $$")
add_test(NAME skipped COMMAND sh -c "echo 'SKIPPED: no 32-bit Wine'; exit 77")
set_tests_properties(skipped PROPERTIES SKIP_RETURN_CODE 77)
CMAKE
cat > CMakePresets.json <<'PRESETS'
{ "version": 6,
  "configurePresets": [
    { "name": "win64", "binaryDir": "${sourceDir}/build/${presetName}", "cacheVariables": { "BITS": "64" } },
    { "name": "win32", "binaryDir": "${sourceDir}/build/${presetName}", "cacheVariables": { "BITS": "32" } } ],
  "testPresets": [
    { "name": "win64", "configurePreset": "win64", "execution": { "repeat": { "mode": "until-pass", "count": 2 } } },
    { "name": "win32", "configurePreset": "win32", "execution": { "repeat": { "mode": "until-pass", "count": 2 } } } ] }
PRESETS
for preset in win64 win32; do
  { cmake --preset "$preset" && ctest --preset "$preset"; } > "$preset.log" 2>&1 < /dev/null
done
said=$("$report" win64 win32)
status=$?
echo "$said"
[ "$status" -eq 1 ] || fail "the report exited with $status, where a test of no Wine case passed only on its second run"

# Each must be a line of what it says, in this order.
wanted=(
  "  vista      64-bit 2 6 0 1 28     \"Windows Vista \""
  "  vista      32-bit 2 6 0 1 28     \"Windows Vista \""
  "  winxp      64-bit 2 5 1 1 28     \"\""
  "  winxp      32-bit no result: failed, skipped or not run"
  "Passed only on a second run, after this failure:"
  "  win64: wine.flaky: FAIL: the first run broke"
  "Skipped (ALLOW_SKIPS=1), so not proven here:"
  "  win32: skipped: SKIPPED: no 32-bit Wine"
  "Failed:"
  "  win64: flaky: passed only on its second run, which only a Wine case may, after FAIL: a release differed"
  "  win64: bad.case: FAIL: the real reason"
  "    alone: ctest --preset win64 -R '^bad\\.case\$' --output-on-failure"
  "  win64: crashes: (no line of its output begins with FAIL)"
)
rest=$said
for line in "${wanted[@]}"; do
  if [[ $'\n'$rest$'\n' == *$'\n'"$line"$'\n'* ]]; then
    rest=${rest#*"$line"}
  else
    fail "no line '$line' where it belongs"
  fi
done
# The command that runs one test alone runs that one.
alone=$(sed -n "s/^    alone: \(.*bad.*\)/\1/p" <<< "$said" | head -n 1)
ran=$(bash -c "$alone" 2>&1 | grep -c 'Test *#')
[ "$ran" -eq 2 ] || fail "'$alone' ran $ran runs of tests, expected bad.case's two"
finish

#!/bin/bash
# What make fuzz shows: tools/fuzz.sh in a checkout of its own, whose
# configure step and cmake do nothing and whose ctest writes what ctest
# --verbose wrote for the fuzz preset, with both targets passing, and with
# one failing:
#   check_fuzz_output.sh SOURCE_DIR FOLDER
# It shows the targets' own lines, their progress and, on failure, the
# command that replays the failing input, and ends with the verdict naming
# the failed test; none of ctest's own lines. A failed test that an earlier
# run left in ctest's record is not named; where ctest fails naming none,
# its last words are shown.
# It works in a scratch folder of its own inside FOLDER.
set -u
source_dir=$1
here=$(dirname "$(realpath "$0")")
source "$here/../test-lib.sh"
make_scratch "$2"
[ -f "$source_dir/tools/fuzz.sh" ] || { echo "FAIL: no tools/fuzz.sh in $source_dir"; exit 1; }

checkout=$scratch/checkout
mkdir -p "$checkout/tools" "$scratch/bin" || exit 1
cp "$source_dir/tools/fuzz.sh" "$checkout/tools/" || exit 1
printf '#!/bin/sh\nexit 0\n' | tee "$checkout/tools/configure.sh" > "$scratch/bin/cmake"
# The fake ctest: prints the answer FAKE_CTEST_ANSWER names, to stdout,
# and ctest's words on failure to stderr; where a test failed it records
# it as ctest does. It exits 8 on failure. Broken, it finds no test.
cat > "$scratch/bin/ctest" <<'CTEST'
#!/bin/bash
cat "$FAKE_CTEST_ANSWER" 2>/dev/null
case $FAKE_CTEST_ANSWER in
  *broken)
    echo "No tests were found!!!" >&2
    exit 8 ;;
  *failing)
    echo "10:fuzz.bounded_text" > build/fuzz/Testing/Temporary/LastTestsFailed.log
    echo "Errors while running CTest" >&2
    exit 8 ;;
esac
CTEST
chmod +x "$checkout/tools/configure.sh" "$scratch/bin/cmake" "$scratch/bin/ctest"

# What ctest --verbose printed, its own lines first, then the targets'.
cat > "$scratch/ctest-header" <<'END'
UpdateCTestConfiguration  from :/work/osedition/build/fuzz/DartConfiguration.tcl
Test project /work/osedition/build/fuzz
Constructing a list of tests
test 10
    Start 10: fuzz.bounded_text

10: Test command: /work/osedition/tests/fuzz/run_fuzzer.sh "/work/osedition/build/fuzz/tests/fuzz/bounded_text_fuzzer"
10: Working Directory: /work/osedition/build/fuzz/tests/fuzz
10: Environment variables: 
10:  OSEDITION_FUZZ_SECONDS=12
10: Test timeout computed to be: 312
test 11
    Start 11: fuzz.edition_text

11: Test command: /work/osedition/tests/fuzz/run_fuzzer.sh "/work/osedition/build/fuzz/tests/fuzz/edition_text_fuzzer"
11: Working Directory: /work/osedition/build/fuzz/tests/fuzz
11: Test timeout computed to be: 312
10: bounded_text_fuzzer for 12 s
11: edition_text_fuzzer for 12 s
11: edition_text_fuzzer: 10 s of 12 s, 524288 inputs run so far
10: bounded_text_fuzzer: 10 s of 12 s, 524288 inputs run so far
11: edition_text_fuzzer: Done 910709 runs in 13 second(s)
11: PASS: edition_text_fuzzer
1/2 Test #11: fuzz.edition_text ................   Passed   14.12 sec
END
{ cat "$scratch/ctest-header"; cat <<'END'
10: bounded_text_fuzzer: Done 768208 runs in 13 second(s)
10: PASS: bounded_text_fuzzer
2/2 Test #10: fuzz.bounded_text ................   Passed   14.12 sec

The following tests passed:
	fuzz.edition_text
	fuzz.bounded_text

100% tests passed, 0 tests failed out of 2

Total Test time (real) =  14.12 sec
END
} > "$scratch/ctest-passing"
{ cat "$scratch/ctest-header"; cat <<'END'
10: FAIL: bounded_text_fuzzer exited with status 1:
10: ==4711== ERROR: libFuzzer: deadly signal
10: kept the failing input: /work/osedition/build/fuzz/tests/fuzz/failing-inputs/bounded_text/crash-1
10: replay it: /work/osedition/build/fuzz/tests/fuzz/bounded_text_fuzzer /work/osedition/build/fuzz/tests/fuzz/failing-inputs/bounded_text/crash-1
2/2 Test #10: fuzz.bounded_text ................***Failed   14.12 sec

50% tests passed, 1 tests failed out of 2

Total Test time (real) =  14.12 sec

The following tests FAILED:
	 10 - fuzz.bounded_text (Failed)
END
} > "$scratch/ctest-failing"

# ctest's own lines, none of which make fuzz shows.
ctest_own='Test project|Start 1|Test command:|Working Directory:|Environment variables|OSEDITION_FUZZ_SECONDS=|Test timeout|Test #|tests passed|The following tests|Total Test time|Errors while running CTest|^test 1'
# name | ctest's answer | a failed test an earlier run recorded | exit
#   status | what it must say, in order, parts parted by ~
cases=(
  "both pass|ctest-passing||0|bounded_text_fuzzer: 10 s of 12 s, 524288 inputs run so far~PASS: bounded_text_fuzzer~make fuzz: passed: both fuzz targets ran 12 s each"
  "both pass, after a failed run|ctest-passing|11:fuzz.edition_text|0|make fuzz: passed: both fuzz targets ran 12 s each"
  "one fails|ctest-failing||1|edition_text_fuzzer: 10 s of 12 s~replay it: /work/osedition/build/fuzz/tests/fuzz/bounded_text_fuzzer /work/osedition/build/fuzz/tests/fuzz/failing-inputs/bounded_text/crash-1~FAILED: make fuzz: fuzz.bounded_text (the lines above"
  "one fails, after another failed run|ctest-failing|11:fuzz.edition_text|1|FAILED: make fuzz: fuzz.bounded_text (the lines above"
  "ctest finds no test, after a failed run|ctest-broken|11:fuzz.edition_text|1|FAILED: make fuzz: ctest ended with exit status 8, naming no failed test; it said:~No tests were found!!!"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name answer earlier status must_say <<< "$case"
  rm -rf "$checkout/build"
  mkdir -p "$checkout/build/fuzz/Testing/Temporary" || exit 1
  [ -z "$earlier" ] || echo "$earlier" > "$checkout/build/fuzz/Testing/Temporary/LastTestsFailed.log"
  said=$(PATH="$scratch/bin:$PATH" FAKE_CTEST_ANSWER="$scratch/$answer" \
           "$checkout/tools/fuzz.sh" 12 2>&1 < /dev/null)
  got=$?
  # Each part must come after the one before.
  rest=$said unsaid=""
  while IFS= read -r part; do
    if [[ $rest == *"$part"* ]]; then rest=${rest#*"$part"}; else unsaid=$part; break; fi
  done < <(tr '~' '\n' <<< "$must_say")
  internals=$(grep -a -E "$ctest_own" <<< "$said")
  if [ "$got" -ne "$status" ] || [ -n "$unsaid" ] || [ -n "$internals" ] ||
     grep -a -q edition_text <<< "$(grep -a '^FAILED' <<< "$said")"; then
    fail "$name: exit status $got (expected $status), not said (in order): ${unsaid:-nothing}, ctest's own lines shown: ${internals:-none}; said: $said"
  else
    echo "$name: exit status $got: $(tail -n 1 <<< "$said")"
  fi
done
finish

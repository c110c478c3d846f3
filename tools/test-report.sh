#!/bin/bash
# What make test says at its end beyond ctest's own lists, from ctest's
# record of each PRESET's last run (build/PRESET/Testing/Temporary): the
# table of what Wine reported and what osedition printed, both widths side
# by side; each test that passed only on its second run, with its first
# run's failure; each skipped test; and each failed test, with the line
# that says why and the command that runs it alone.
#   test-report.sh PRESET...
# A test's failure is the last line of its output that begins with FAIL:
# a test of many checks ends with its verdict (finish, tests/test-lib.sh).
# Only a Wine case, labeled wine, may pass on its second run: any other
# test that did is failed here, and the report exits 1.
set -u
# Each preset's record, after a line that names it; the tests that ctest
# lists as failed (LastTestsFailed.log, "NUMBER:NAME" a line); and those of
# Wine.
for preset in "$@"; do
  record=build/$preset/Testing/Temporary
  [ -f "$record/LastTest.log" ] || continue
  echo "preset $preset"
  cat "$record/LastTest.log"
  [ ! -f "$record/LastTestsFailed.log" ] || sed 's/^[0-9]*:/failed /' "$record/LastTestsFailed.log"
  # The tests labeled wine, as ctest's own input lists them (ctest -N would
  # write its LastTest.log anew).
  grep -rh --include=CTestTestfile.cmake -E '^set_tests_properties\(\[=\[[^]]+\]=\] PROPERTIES .* LABELS "(wine|wine;[^"]*|[^"]*;wine|[^"]*;wine;[^"]*)"' \
    "build/$preset" | sed -E 's/^set_tests_properties\(\[=\[([^]]+)\]=\].*/wine \1/'
done | LC_ALL=C awk '
  /^preset / { preset = $2; presets[preset] = 1; output = 0; next }
  /^failed / { failed[preset, $2] = 1; next }
  /^wine / { on_wine[preset, $2] = 1; next }
  /^[0-9]+\/[0-9]+ Testing: / {
    name = $3; number = $1 + 0; key = preset SUBSEP name; runs[key]++
    if (!(key in order)) { order[key] = ++tests; test_at[tests] = key }
    run = key SUBSEP runs[key]; output = 0; next
  }
  /^Output:$/ { output = 1; getline; next }
  /^<end of output>$/ { output = 0; next }
  !output { next }
  /^FAIL/ { why[run] = $0 }
  /^SKIPPED: / { skipped[key] = $0 }
  /^wine-report: / {
    # The versions in the order of their cases.
    version = $2
    if (!(version in place)) { place[version] = number; version_count++ }
    else if (number < place[version]) place[version] = number
    report[preset, version] = substr($0, 14)
  }
  function said(run) { return (run in why) ? why[run] : "(no line of its output begins with FAIL)" }
  function named(key,    parts) { split(key, parts, SUBSEP); return "  " parts[1] ": " parts[2] }
  END {
    for (i = 1; i <= version_count; i++) {
      first = ""
      for (version in place) if (!(version in placed) && (first == "" || place[version] < place[first])) first = version
      placed[first] = 1
      version_at[i] = first
    }
    if (version_count) {
      print "On Wine: the version set, the build, what Wine reported (platform major minor"
      print "product-type product-code), what osedition printed"
      for (i = 1; i <= version_count; i++)
        for (width = 64; width >= 32; width -= 32) {
          build = "win" width
          if ((build, version_at[i]) in report) print "  " report[build, version_at[i]]
          else if (build in presets)
            printf "  %-10s %-6s no result: failed, skipped or not run\n", version_at[i], width "-bit"
        }
    }
    for (t = 1; t <= tests; t++) {
      key = test_at[t]
      if (key in skipped) skips = skips named(key) ": " skipped[key] "\n"
      reason = said(key SUBSEP runs[key])
      if (runs[key] > 1 && !(key in failed)) {
        if (key in on_wine) { again = again named(key) ": " said(key SUBSEP 1) "\n"; continue }
        reason = "passed only on its second run, which only a Wine case may, after " said(key SUBSEP 1)
        flaky = 1
      } else if (!(key in failed)) continue
      split(key, parts, SUBSEP)
      pattern = parts[2]; gsub(/[][.*+?^$(){}|\\]/, "\\\\&", pattern)
      failures = failures named(key) ": " reason "\n" \
        "    alone: ctest --preset " parts[1] " -R \047^" pattern "$\047 --output-on-failure\n"
    }
    if (again) printf "Passed only on a second run, after this failure:\n%s", again
    if (skips) printf "Skipped (ALLOW_SKIPS=1), so not proven here:\n%s", skips
    if (failures) printf "Failed:\n%s", failures
    exit flaky
  }'

#!/bin/bash
# Runs one fuzz target for OSEDITION_FUZZ_SECONDS seconds (default 15),
# saying every 10 s how far it is, and says plainly how it went:
#   run_fuzzer.sh FUZZER WORK_CORPUS SEED_CORPUS ARTIFACT_DIR
# New inputs go to WORK_CORPUS; the committed seeds in SEED_CORPUS are only
# read. An input that makes the target fail is kept in ARTIFACT_DIR, and
# its path is printed with the command that replays it. Where the target
# said why it failed, on a line that says FAIL (the input, as the values
# it read, what was expected and what it got), that line comes first.
# Exits 1 when the target failed, and when it ran no input at all.
# libFuzzer's own status on a failure is 1 too (-error_exitcode): its
# default, 77, means "skipped" to ctest and to the tests here.
set -u
fuzzer=$1 work_corpus=$2 seed_corpus=$3 artifacts=$4
seconds=${OSEDITION_FUZZ_SECONDS:-15}
mkdir -p "$work_corpus" "$artifacts"
log=$(mktemp)
trap 'rm -f "$log"' EXIT

name=$(basename "$fuzzer")
echo "$name for $seconds s"
"$fuzzer" -max_total_time="$seconds" -print_final_stats=1 -error_exitcode=1 \
  -artifact_prefix="$artifacts/" "$work_corpus" "$seed_corpus" > "$log" 2>&1 &
fuzzing=$!
# Every 10 s, how far it is, with the count of inputs run that libFuzzer
# last wrote ("#COUNT ...").
started=$SECONDS
next=10
while kill -0 "$fuzzing" 2> /dev/null; do
  sleep 1
  if [ $((SECONDS - started)) -ge "$next" ] && kill -0 "$fuzzing" 2> /dev/null; then
    runs=$(sed -n 's/^#\([0-9][0-9]*\).*/\1/p' "$log" | tail -n 1)
    echo "$name: $((SECONDS - started)) s of $seconds s, ${runs:-no} inputs run so far"
    next=$((next + 10))
  fi
done
wait "$fuzzing"
status=$?
# libFuzzer's own account of the run, each line naming the target, as the
# two targets' lines come together under make fuzz.
LC_ALL=C grep -a -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" |
  while IFS= read -r line; do echo "$name: $line"; done
executed=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\)$/\1/p' "$log")
if [ "$status" -eq 0 ] && [ "${executed:-0}" -gt 0 ]; then
  echo "PASS: $name"
  exit 0
fi
if [ "$status" -eq 0 ]; then
  echo "FAIL: $name ran no input:"
  tail -n 20 "$log"
  exit 1
fi
# The log is read as bytes: a target's line may hold any of them.
said=$(LC_ALL=C grep -a -m 1 '^FAIL: ' "$log")
if [ -n "$said" ]; then
  echo "FAIL: $name: ${said#FAIL: }"
  echo "$name exited with status $status:"
else
  echo "FAIL: $name exited with status $status:"
fi
LC_ALL=C grep -a -E -A 12 '^==[0-9]+==|runtime error|deadly signal' "$log" | head -n 40
kept=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log")
if [ -n "$kept" ]; then
  while IFS= read -r input; do
    echo "kept the failing input: $input"
    # One command for a shell, whatever the paths hold.
    echo "replay it: $(printf '%q %q' "$fuzzer" "$input")"
  done <<< "$kept"
else
  tail -n 20 "$log"
fi
exit 1

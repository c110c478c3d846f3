#!/bin/bash
# When a fuzz target fails, run_fuzzer.sh exits 1, shows first the line in
# which the target said why (FAIL, the input and what was expected and
# got), and prints the command that replays the input it kept; that
# command, run by a shell as printed, must start the target with that
# input as its one argument, whatever the paths hold, and show the same
# line:
#   check_replay_command.sh FOLDER
# A fake target in a folder whose name holds blanks, quotes, a $ and a
# backtick fails at once, as libFuzzer does, saying why, keeping an input
# whose name holds them too; it exits with libFuzzer's default status, 77,
# unless told another (-error_exitcode). Replayed, it says why again and
# records the arguments it got. It works in a scratch folder of its own
# inside FOLDER.
set -u
here=$(dirname "$(realpath "$0")")
source "$here/../test-lib.sh"
make_scratch "$1"
folder="$scratch/it's a \"target\" \$HOME \`id\`"
mkdir -p "$folder"
target="$folder/fuzz target"
# The fake target: started by run_fuzzer.sh (with -artifact_prefix=...), it
# keeps an input as libFuzzer does and fails; started otherwise, it writes
# each argument it got on a line of "replayed" beside it.
cat > "$target" <<'FAKE'
#!/bin/bash
status=77
for argument in "$@"; do
  case $argument in
    -error_exitcode=*) status=${argument#-error_exitcode=} ;;
  esac
done
for argument in "$@"; do
  case $argument in
    -artifact_prefix=*)
      input="${argument#-artifact_prefix=}crash 'one' \"two\" \$3"
      : > "$input"
      echo "INFO: Running with entropic power schedule"
      echo "FAIL: input: version 6.0, product code 1: text \"x\", expected \"y\"" >&2
      echo "==1== ERROR: libFuzzer: deadly signal"
      echo "Test unit written to $input"
      exit "$status"
      ;;
  esac
done
echo "FAIL: input: version 6.0, product code 1: text \"x\", expected \"y\"" >&2
printf '%s\n' "$@" > "$(dirname "$0")/replayed"
exit "$status"
FAKE
chmod +x "$target"

said=$("$here/run_fuzzer.sh" "$target" "$scratch/corpus" "$scratch/seeds" "$folder/failing inputs" 2>&1)
status=$?
[ "$status" -eq 1 ] || fail "run_fuzzer.sh exited with status $status, expected 1: $said"
first=$(grep -a -m 1 FAIL <<< "$said")
target_said='input: version 6.0, product code 1: text "x", expected "y"'
[ "$first" = "FAIL: fuzz target: $target_said" ] ||
  fail "the first line of run_fuzzer.sh that says FAIL is '$first', expected 'FAIL: fuzz target: $target_said': $said"
! grep -a -q -w 77 <<< "$said" || fail "run_fuzzer.sh speaks of status 77, which means skipped: $said"
replay=$(sed -n 's/^replay it: //p' <<< "$said")
kept=$(sed -n 's/^kept the failing input: //p' <<< "$said")
if [ -z "$replay" ] || [ ! -f "$kept" ]; then
  fail "no replay command, or no kept input ('$kept'): $said"
else
  printf '%s\n' "$replay" > "$scratch/replay.sh"
  replay_said=$(bash "$scratch/replay.sh" 2>&1)
  replayed=$(cat "$folder/replayed" 2>/dev/null)
  if [ "$replayed" != "$kept" ]; then
    fail "the printed command $replay started the target with '$replayed', expected the one argument '$kept'"
  elif ! grep -a -q -x -F "FAIL: $target_said" <<< "$replay_said"; then
    fail "the printed command $replay does not say 'FAIL: $target_said': $replay_said"
  else
    echo "the printed command replays '$kept', saying the same: $replay"
  fi
fi
finish

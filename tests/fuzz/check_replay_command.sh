#!/bin/bash
# When a fuzz target fails, run_fuzzer.sh prints the command that replays
# the input it kept; that command, run by a shell as printed, must start the
# target with that input as its one argument, whatever the paths hold:
#   check_replay_command.sh FOLDER
# A fake target in a folder whose name holds blanks, quotes, a $ and a
# backtick fails at once, keeping an input whose name holds them too, and
# records the arguments it is replayed with. It works in a scratch folder of
# its own inside FOLDER.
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
for argument in "$@"; do
  case $argument in
    -artifact_prefix=*)
      input="${argument#-artifact_prefix=}crash 'one' \"two\" \$3"
      : > "$input"
      echo "==1== ERROR: libFuzzer: deadly signal"
      echo "Test unit written to $input"
      exit 1
      ;;
  esac
done
printf '%s\n' "$@" > "$(dirname "$0")/replayed"
FAKE
chmod +x "$target"

said=$("$here/run_fuzzer.sh" "$target" "$scratch/corpus" "$scratch/seeds" "$folder/failing inputs" 2>&1)
status=$?
[ "$status" -eq 1 ] || fail "run_fuzzer.sh exited with status $status, expected 1: $said"
replay=$(sed -n 's/^replay it: //p' <<< "$said")
kept=$(sed -n 's/^kept the failing input: //p' <<< "$said")
if [ -z "$replay" ] || [ ! -f "$kept" ]; then
  fail "no replay command, or no kept input ('$kept'): $said"
else
  printf '%s\n' "$replay" > "$scratch/replay.sh"
  bash "$scratch/replay.sh"
  replayed=$(cat "$folder/replayed" 2>/dev/null)
  if [ "$replayed" != "$kept" ]; then
    fail "the printed command $replay started the target with '$replayed', expected the one argument '$kept'"
  else
    echo "the printed command replays '$kept': $replay"
  fi
fi
finish

#!/bin/bash
# Speed beside the alternatives, measured side by side in one run: under
# Wine answering as Windows Server 2008, the start-to-exit time of
# osedition.exe and of an empty program from the same toolchain (the
# floor), both 64-bit and both 32-bit (under qemu-i386 where the kernel
# cannot start 32-bit programs), and of `cmd /c ver` and `wmic os get
# caption`; then callgrind counts the instructions, start to exit, of the
# host program on the scripted platform answering as Vista Ultimate (the
# longest path) beside an empty host program. Each ratio with a goal says
# met or missed, and the last line how many goals were missed. It exits 0
# whatever it measured, as timings vary, and 1 only where it could not
# measure.
set -u
top=$(realpath "$(dirname "$0")/..")
cd "$top" || exit 1
# Nothing here reads the terminal: Wine's cmd, with the terminal on its
# stdin, is its interactive shell, which waits for input.
exec < /dev/null
source tools/wine/wine-env.sh
wine_use_prefix "$top/build/wine-prefix"
# The timed runs start the 32-bit loader themselves.
i386_prepare
runner=(tools/wine/run-under-wine.sh --prefix "$WINEPREFIX")
program=build/win64/osedition.exe
empty=build/win64/tests/empty_program.exe
program32=build/win32/osedition.exe
empty32=build/win32/tests/empty_program.exe
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Wine answers each of them as Server 2008 (the runner sets it per program,
# cmd.exe and wmic.exe included), and one Wine server, which the runner
# started to stay 30 s after the last program, serves every run, as on a
# running system.
echo "setting Wine to answer as Windows Server 2008, for each command to time..."
for command in "$program" "$empty" "$program32" "$empty32" cmd wmic; do
  OSEDITION_WINDOWS_VERSION=win2008 "${runner[@]}" "$command" /? >/dev/null 2>&1
done
echo "osedition prints: \"$("$WINE64_LOADER" "$program")\" (64-bit), \"$("$WINE32_LOADER" "$program32")\" (32-bit)"
# The peers must answer as Server 2008 too, or they would be timed on
# another path.
ver=$("$WINE64_LOADER" cmd /c ver | tr -d '\r' | grep -a .)
caption=$("$WINE64_LOADER" wmic os get caption | iconv -f UTF-16 -t UTF-8 | tr -d '\r' |
          sed -n '2s/ *$//p')
echo "cmd /c ver prints: \"$ver\"; wmic os get caption: \"$caption\""
if [[ $ver != *" 6.0."* ]] || [[ $caption != *"Windows Server 2008"* ]]; then
  echo "FAIL: cmd and wmic do not answer as Windows Server 2008"
  exit 1
fi
tools/i386-pace.sh

# Interleaved rounds: each round starts every command once, in an order
# that rotates from round to round, so that a slow drift of the machine or
# of Wine weighs on every command alike. The first rounds warm up.
names=(osedition empty-program "osedition 32-bit" "empty-program 32-bit"
       "cmd /c ver" "wmic os get caption")
commands=("$WINE64_LOADER $program" "$WINE64_LOADER $empty"
          "$WINE32_LOADER $program32" "$WINE32_LOADER $empty32"
          "$WINE64_LOADER cmd /c ver" "$WINE64_LOADER wmic os get caption")
rounds=30 warmups=3
echo
echo "timing, under Wine: $warmups rounds to warm up, then $rounds, each starting every command once:"
printf '  %s\n' "${names[@]}"
for ((round = -warmups; round < rounds; round++)); do
  if [ "$round" -ge 0 ] && [ $((round % 5)) -eq 0 ]; then
    echo "  rounds $((round + 1)) to $((round + 5)) of $rounds..."
  fi
  for ((k = 0; k < ${#names[@]}; k++)); do
    i=$(( (k + round + warmups) % ${#names[@]} ))
    started=$EPOCHREALTIME
    # shellcheck disable=SC2086 # a command is its words
    ${commands[i]} < /dev/null > /dev/null 2>&1 || {
      echo "FAIL: ${names[i]} exited with status $?"
      exit 1
    }
    ended=$EPOCHREALTIME
    [ "$round" -ge 0 ] && echo "$i $started $ended" >> "$scratch/times"
  done
done

echo
echo "Time under Wine ($rounds interleaved rounds after $warmups warm-ups; ratios of"
echo "medians, which a rare slow start of Wine does not move)"
# Each ratio with a goal says whether it met it; the count of goals and of
# those missed goes to $scratch/goals, for the last line.
awk '{ print $1, ($3 - $2) * 1000 }' "$scratch/times" | sort -k1,1n -k2,2g |
awk -v names="$(printf '%s\n' "${names[@]}")" -v goals_file="$scratch/goals" '
  BEGIN { count = split(names, name, "\n") }
  { i = $1 + 1; n[i]++; t[i, n[i]] = $2; sum[i] += $2; squares[i] += $2 * $2 }
  # ratio LABEL A B [MOST]: the ratio of the medians of commands A and B,
  # and, with a goal MOST, whether it is at most that.
  function ratio(label, a, b, most,    value) {
    # Judged as printed, to three places: never "1.050 (at most 1.05): missed".
    value = sprintf("%.3f", median[a] / median[b]) + 0
    if (most == "") { printf "  %-34s %6.3f\n", label, value; return }
    goals++
    if (value <= most) { printf "  %-34s %6.3f  (at most %s): met\n", label, value, most; return }
    missed++
    printf "  %-34s %6.3f  (at most %s): missed\n", label, value, most
  }
  END {
    for (i = 1; i <= count; i++) {
      if (n[i] == 0) { print "FAIL: no time measured for " name[i]; exit 1 }
      median[name[i]] = (t[i, int((n[i] + 1) / 2)] + t[i, int(n[i] / 2) + 1]) / 2
      if (median[name[i]] <= 0) { print "FAIL: no time measured for " name[i]; exit 1 }
      mean[i] = sum[i] / n[i]
      sd[i] = sqrt(squares[i] / n[i] - mean[i] * mean[i])
    }
    printf "%-22s %9s %9s %8s\n", "command", "median ms", "mean ms", "+- ms"
    for (i = 1; i <= count; i++)
      printf "%-22s %9.1f %9.1f %8.1f\n", name[i], median[name[i]], mean[i], sd[i]
    printf "\nratios of medians, and their goals:\n"
    ratio("osedition / empty program, 64-bit", "osedition", "empty-program", 1.05)
    ratio("osedition / empty program, 32-bit", "osedition 32-bit", "empty-program 32-bit", 1.05)
    ratio("osedition / wmic, 64-bit", "osedition", "wmic os get caption", 0.25)
    ratio("osedition / cmd /c ver, 64-bit", "osedition", "cmd /c ver")
    print goals + 0, missed + 0 > goals_file
  }' || exit 1
read -r goals missed < "$scratch/goals" || { echo "FAIL: the ratios were not measured"; exit 1; }

echo
echo "Instructions, start to exit (callgrind, host build); counting them..."
count() {
  valgrind --tool=callgrind --callgrind-out-file="$scratch/callgrind.out" "$@" \
    2>&1 >/dev/null | awk '/Collected :/ { print $NF }'
}
scripted=$(count build/host/tests/osedition_scripted)
floor=$(count build/host/tests/empty_program)
if ! [[ $scripted =~ ^[0-9]+$ && $floor =~ ^[0-9]+$ ]]; then
  echo "FAIL: callgrind counted no instructions ('$scripted', '$floor')"
  exit 1
fi
printf "%-40s %12s\n" "osedition on the scripted Vista Ultimate" "$scripted"
printf "%-40s %12s\n" "empty program" "$floor"
awk -v s="$scripted" -v f="$floor" 'BEGIN { printf "ratio %.4f (%d instructions more)\n", s / f, s - f }'

# Timings vary from run to run: a missed goal is said, not failed.
echo
if [ "$missed" -eq 0 ]; then
  echo "make bench: all $goals goals met"
else
  echo "make bench: $missed of $goals goals missed (timings vary from run to run; run it again to see whether it holds)"
fi

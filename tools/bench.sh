#!/bin/bash
# make bench: osedition's speed beside the empty program and the tools
# people use instead, side by side in one run. It times each start to exit
# under Wine answering as Windows Server 2008: osedition and an
# empty program from the same toolchain, both widths, then cmd /c ver and
# wmic os get caption. callgrind counts the instructions of the host
# program on the scripted platform answering as Vista Ultimate (the
# longest path) beside an empty host program. Each ratio with a goal says
# met or missed; timings vary, so a missed goal is said, not failed.
set -u
cd "$(dirname "$0")/.." || exit 1
exec < /dev/null
echo "make bench: building the host, win64 and win32 presets..."
for preset in host win64 win32; do
  { cmake --preset "$preset" && cmake --build --preset "$preset"; } > /dev/null || exit 1
done
scratch=$(mktemp -d)
WINEPREFIX=build/wine-prefix
# Wine programs end at once on Ctrl-C, with status 0; the bench ends by it
# too, with the prefix's Wine server.
trap 'trap "" INT TERM HUP PIPE; tools/wine/stop.sh "$WINEPREFIX"; rm -rf "$scratch"' EXIT
trap 'trap - INT; kill -INT $$' INT

# The Wine cases' prefix, made as they make it. Each command's version is
# set once by the runner, under its file name; the timed runs then start
# Wine itself, in the runner's environment.
tests/wine/make_prefix.sh "$WINEPREFIX" > "$scratch/prefix" 2>&1 || { cat "$scratch/prefix"; exit 1; }
runner=(tools/wine/run.sh --prefix "$WINEPREFIX")
programs=(build/win64/osedition.exe build/win64/tests/empty_program.exe
          build/win32/osedition.exe build/win32/tests/empty_program.exe)
for command in "${programs[@]}" cmd wmic; do
  "${runner[@]}" --windows win2008 "$command" /? > /dev/null 2>&1
done
# shellcheck source=wine/environment.sh
source tools/wine/environment.sh
wine64=/usr/lib/wine/wine64 wine32=/usr/lib/wine/wine
ver=$($wine64 cmd /c ver | tr -d '\r' | grep -a .)
# wmic writes UTF-16 (Wine 8) or the code page's bytes (Wine 10) to a pipe.
caption=$($wine64 wmic os get caption | tr -d '\000\r' | sed -n '2s/ *$//p')
printed=$($wine64 "${programs[0]}") printed32=$($wine32 "${programs[2]}")
echo "osedition prints \"$printed\" (64-bit), \"$printed32\" (32-bit);" \
  "cmd /c ver \"$ver\"; wmic os get caption \"$caption\""
if [[ $printed != "Windows Server 2008 "* || $printed32 != "Windows Server 2008 "* ||
      $ver != *" 6.0."* || $caption != *"Windows Server 2008"* ]]; then
  echo "FAIL: osedition, cmd and wmic do not all answer as Windows Server 2008"
  exit 1
fi

# Interleaved rounds, each starting every command once in an order that
# turns from round to round, so that a drift of the machine or of Wine
# weighs on each alike; the first rounds warm up. (hyperfine times one
# command's runs together, and here its ratios moved by a fifth from run to
# run.) One Wine server serves every run, as on a running system.
names=(osedition empty osedition32 empty32 ver wmic)
commands=("$wine64 ${programs[0]}" "$wine64 ${programs[1]}" "$wine32 ${programs[2]}"
          "$wine32 ${programs[3]}" "$wine64 cmd /c ver" "$wine64 wmic os get caption")
/usr/lib/wine/wineserver -p
rounds=60 warmups=3
echo "timing ${names[*]}: $rounds rounds after $warmups to warm up, each starting every command once"
# A run that fails, as a Wine program does now and then on a busy
# machine, is not timed, and the first of each command is shown; more
# than 3 of a command's runs failing fail the bench.
failed=()
for ((round = -warmups; round < rounds; round++)); do
  for ((k = 0; k < ${#names[@]}; k++)); do
    i=$(((k + round + warmups) % ${#names[@]}))
    started=$EPOCHREALTIME
    # shellcheck disable=SC2086 # a command is its words
    if ${commands[i]} > "$scratch/said" 2>&1; then
      [ "$round" -lt 0 ] || echo "${names[i]} $started $EPOCHREALTIME" >> "$scratch/times"
    else
      status=$?
      failed[i]=$((${failed[i]:-0} + 1))
      [ "${failed[i]}" -gt 1 ] || echo "${names[i]} exited with status $status: $(tr -d '\000\r' < "$scratch/said" | tail -n 2)"
    fi
  done
done
for i in "${!failed[@]}"; do
  echo "${names[i]} failed in ${failed[i]} of its $((rounds + warmups)) runs, which are not timed"
  [ "${failed[i]}" -le 3 ] || { echo "FAIL: ${names[i]} failed in more than 3 runs"; exit 1; }
done

count() {
  valgrind --tool=callgrind --callgrind-out-file="$scratch/callgrind.out" "$@" 2>&1 > /dev/null |
    awk '/Collected :/ { print $NF }'
}
scripted=$(OSEDITION_TEST_PLATFORM="2 6 0 1 1" count build/host/tests/osedition_scripted)
floor=$(count build/host/tests/empty_program)
[[ $scripted =~ ^[0-9]+$ && $floor =~ ^[0-9]+$ ]] ||
  { echo "FAIL: callgrind counted no instructions ('$scripted', '$floor')"; exit 1; }

echo
echo "Ratios of median times, and of instructions (callgrind), with their goals:"
sort -k1,1 -k4,4g < <(awk '{ print $1, $2, $3, ($3 - $2) * 1000 }' "$scratch/times") |
awk -v names="${names[*]}" -v scripted="$scripted" -v floor="$floor" '
  { n[$1]++; t[$1, n[$1]] = $4 }
  function ratio(label, value, most) {
    value = sprintf("%.3f", value) + 0
    if (most == "") { printf "  %-40s %7.3f\n", label, value; return }
    goals++
    if (value > most) missed++
    printf "  %-40s %7.3f  (at most %s): %s\n", label, value, most, (value > most ? "missed" : "met")
  }
  END {
    count = split(names, name, " ")
    for (i = 1; i <= count; i++) {
      m = name[i]
      median[m] = (t[m, int((n[m] + 1) / 2)] + t[m, int(n[m] / 2) + 1]) / 2
      printf "  %-12s median %6.1f ms of %d runs\n", m, median[m], n[m]
    }
    ratio("osedition / empty program, 64-bit", median["osedition"] / median["empty"], 1.05)
    ratio("osedition / empty program, 32-bit", median["osedition32"] / median["empty32"], 1.05)
    ratio("osedition / wmic os get caption", median["osedition"] / median["wmic"], 0.25)
    ratio("osedition / cmd /c ver", median["osedition"] / median["ver"])
    ratio("instructions: osedition / empty program", scripted / floor)
    printf "  (%d instructions against %d)\n", scripted, floor
    if (missed) printf "make bench: %d of %d goals missed (timings vary; run it again to see whether it holds)\n", missed, goals
    else printf "make bench: all %d goals met\n", goals
  }'

#!/bin/bash
# Speed beside the alternatives, measured side by side in one run:
# hyperfine under 64-bit Wine answering as Windows Server 2008 runs
# osedition.exe (win64), an empty program from the same toolchain (the
# floor), `cmd /c ver` and `wmic os get caption`; then callgrind counts the
# instructions, start to exit, of the host program on the scripted platform
# answering as Vista Ultimate (the longest path) beside an empty host program.
set -u
top=$(realpath "$(dirname "$0")/..")
cd "$top" || exit 1
source tests/wine/wine-env.sh
export WINEPREFIX=$top/build/wine-prefix
runner=(tests/wine/run-under-wine.sh --prefix "$WINEPREFIX")
program=build/win64/osedition.exe
empty=build/win64/tests/empty_program.exe
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; "$(dirname "$WINE64_LOADER")/wineserver" -k 2>/dev/null' EXIT

# Wine answers each of them as Server 2008 (the runner records it per
# program), and one wineserver serves every run, as on a running system.
for command in "$program" "$empty" cmd wmic; do
  OSEDITION_WINDOWS_VERSION=win2008 "${runner[@]}" "$command" /? >/dev/null 2>&1
done
"$(dirname "$WINE64_LOADER")/wineserver" -p
echo "osedition prints: \"$("$WINE64_LOADER" "$program")\""

hyperfine --style basic --warmup 3 --runs 30 --export-csv "$scratch/times.csv" \
  -n osedition "$WINE64_LOADER $program" \
  -n empty-program "$WINE64_LOADER $empty" \
  -n 'cmd /c ver' "$WINE64_LOADER cmd /c ver" \
  -n 'wmic os get caption' "$WINE64_LOADER wmic os get caption" >/dev/null || exit 1

echo
echo "Time under Wine (30 runs after 3 warm-ups; ratios of medians, which a"
echo "rare slow start of Wine does not move)"
awk -F, 'NR > 1 { name[NR] = $1; mean[NR] = $2 * 1000; sd[NR] = $3 * 1000; median[NR] = $4 * 1000 }
  END {
    printf "%-22s %9s %9s %8s %13s %13s\n", "command", "median ms", "mean ms", "+- ms", "/ osedition", "osedition /"
    for (i = 2; i <= NR; i++)
      printf "%-22s %9.1f %9.1f %8.1f %13.2f %13.2f\n", name[i], median[i], mean[i], sd[i], median[i] / median[2], median[2] / median[i]
    printf "\ngoals: osedition within 5%% of the empty program (ratio %.3f), at most a quarter of wmic (ratio %.3f)\n", median[2] / median[3], median[2] / median[5]
  }' "$scratch/times.csv"

echo
echo "Instructions, start to exit (callgrind, host build)"
count() {
  valgrind --tool=callgrind --callgrind-out-file="$scratch/callgrind.out" "$@" \
    2>&1 >/dev/null | awk '/Collected :/ { print $NF }'
}
scripted=$(count build/host/tests/osedition_scripted)
floor=$(count build/host/tests/empty_program)
printf "%-40s %12s\n" "osedition on the scripted Vista Ultimate" "$scripted"
printf "%-40s %12s\n" "empty program" "$floor"
awk -v s="$scripted" -v f="$floor" 'BEGIN { printf "ratio %.4f (%d instructions more)\n", s / f, s - f }'

#!/bin/bash
# How the runner starts a program (wine_start, tools/wine/wine-env.sh),
# with a fake Wine loader, in a scratch folder of its own inside FOLDER:
#   check_wine_start.sh FOLDER
# A start that Wine could not make, saying it failed to map the shared user
# data and nothing else, with exit status 1, is made once more, and what
# Wine and the runner said of it is not taken for the program's; the
# program's own stdin, stdout and stderr are passed on, what Wine said
# too, and its exit status returned. Any other failure is the program's and
# is not run again, nor is a second failed start; nor is a run whose
# program says those words itself.
set -u
here=$(dirname "$(realpath "$0")")
source "$here/../../tools/wine/wine-env.sh"
source "$here/../test-lib.sh"
make_scratch "$1"
export WINEPREFIX=$scratch

# The fake loader: each start is counted in the file starts; the first
# FAILS of them exit 1 saying SAYS on stderr, as Wine's loader does; the
# others print "ran" and the line read from stdin on stdout, and OWN (with
# printf's escapes), "own words" by default, on stderr, and exit STATUS.
cat > "$scratch/loader" <<'LOADER'
#!/bin/bash
echo start >> "$WINEPREFIX/starts"
if [ "$(wc -l < "$WINEPREFIX/starts")" -le "$FAILS" ]; then
  echo "$SAYS" >&2
  exit 1
fi
read -r line
echo "ran $line"
printf '%b\n' "${OWN:-own words}" >&2
exit "$STATUS"
LOADER
chmod +x "$scratch/loader"
cannot_map='err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018'

# name|failed starts|what they say|what the program says on stderr|its
#   status|starts|status|stdout
cases=(
  "a start Wine could not make, made once more|1|$cannot_map||0|2|0|ran in"
  "two starts Wine could not make|2|$cannot_map||0|2|1|"
  "the program's own failure, not run again|0|||3|1|3|ran in"
  "a failed start that says something else, not made again|1|wine: something else||0|1|1|"
  "Wine's words said by the program, which ran well, not run again|0||$cannot_map|0|1|0|ran in"
  "Wine's words and others said by the program, which failed, not run again|0||$cannot_map\\nown words|1|1|1|ran in"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name fails says own program_status starts status stdout <<< "$case"
  rm -f "$scratch/starts"
  printed=$(FAILS=$fails SAYS=$says OWN=$own STATUS=$program_status \
              wine_start "$scratch/loader" program.exe 2> "$scratch/stderr" <<< in)
  got_status=$?
  got_starts=$(wc -l < "$scratch/starts")
  said=$(cat "$scratch/stderr")
  if [ "$got_starts" -ne "$starts" ] || [ "$got_status" -ne "$status" ] || [ "$printed" != "$stdout" ]; then
    fail "$name: $got_starts starts, exit status $got_status, stdout '$printed'; expected $starts, $status, '$stdout'"
  elif [ "$got_starts" -eq 2 ] && ! grep -a -q 'starting it once more' <<< "$said"; then
    fail "$name: the second start is not said: $said"
  elif [ "$got_starts" -eq 2 ] && [ -n "$stdout" ] &&
       [ "$(grep -a -vE "$WINE_OWN_STDERR" <<< "$said")" != "$(printf '%b' "${own:-own words}")" ]; then
    fail "$name: what Wine and the runner said of the start made again is taken for the program's: $said"
  elif [ -n "$stdout" ] && [[ $said != *"$(printf '%b' "${own:-own words}")"* ]]; then
    fail "$name: the program's stderr is not passed on: $said"
  elif [ -n "$says" ] && ! grep -a -qF -- "$says" <<< "$said"; then
    fail "$name: what Wine said is not passed on: $said"
  elif [ -n "$(find "$scratch" -name 'start.*')" ]; then
    fail "$name: the file of what was said is left in the prefix"
  else
    echo "$name: $got_starts starts, exit status $got_status"
  fi
done
finish

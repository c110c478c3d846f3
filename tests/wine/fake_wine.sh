#!/bin/sh
# Stands in for the Wine runner in the tests of check_on_wine.sh itself:
#   fake_wine.sh [--windows VERSION] [--also NAME]... [--keep-version]
#                PROGRAM [ARGUMENT...]
# The run that sets the version (--windows) is the probe's, which must run
# under the program's name, osedition.exe: it prints FAKE_PROBE_ANSWER, with
# printf's escapes (%b), and FAKE_WINE_STDERR as what Wine said. A run with
# --keep-version is the program's: it prints FAKE_PROGRAM_OUTPUT, and
# FAKE_PROGRAM_STDERR (with printf's escapes) on stderr; or, where it runs
# cmd or cscript, a README example's, whose Windows path (Z: and the path,
# as Wine names it) comes last: it prints FAKE_EXAMPLE_OUTPUT where an
# osedition.exe that is not empty is beside the example (but
# FAKE_EXAMPLE_IN_A_BLOCK_OUTPUT, where set, for the one pasted into a
# block, in-a-block.bat), FAKE_EXAMPLE_UNUSABLE_OUTPUT where an empty one
# is, which cannot run, and FAKE_EXAMPLE_MISSING_OUTPUT where none is,
# each with printf's escapes (%b), every line ended with CR LF (LF alone
# with FAKE_EXAMPLE_ENDS=lf); but FAKE_EXAMPLE_FIRST_OUTPUT, nothing by
# default, in the first FAKE_EXAMPLE_FIRST_RUNS of them (counted in the
# file fake-example-runs of the folder it runs in): Wine's scripting host
# has once printed nothing.
# With FAKE_WINE_STATUS=77, no run can run here.
[ "${FAKE_WINE_STATUS:-0}" = 77 ] && { echo "[wine] cannot run $* here: faked" >&2; exit 77; }
sets=0
while [ $# -gt 0 ]; do
  case $1 in
    --windows|--also) sets=1; shift 2 ;;
    --keep-version) shift ;;
    *) break ;;
  esac
done
if [ "$sets" -eq 0 ]; then
  case $1 in
    cmd | cscript)
      echo "$1" >> fake-example-runs
      for example in "$@"; do :; done
      # \134: the backslash.
      script=$(printf '%s' "${example#Z:}" | tr '\134' /)
      folder=${script%/*}
      if [ "$(wc -l < fake-example-runs)" -le "${FAKE_EXAMPLE_FIRST_RUNS:-0}" ]; then
        output=${FAKE_EXAMPLE_FIRST_OUTPUT:-}
      elif [ -s "$folder/osedition.exe" ] && [ "${script##*/}" = in-a-block.bat ] &&
           [ -n "${FAKE_EXAMPLE_IN_A_BLOCK_OUTPUT:-}" ]; then
        output=$FAKE_EXAMPLE_IN_A_BLOCK_OUTPUT
      elif [ -s "$folder/osedition.exe" ]; then
        output=${FAKE_EXAMPLE_OUTPUT:-}
      elif [ -e "$folder/osedition.exe" ]; then
        output=${FAKE_EXAMPLE_UNUSABLE_OUTPUT:-}
      else
        output=${FAKE_EXAMPLE_MISSING_OUTPUT:-}
      fi
      # As cmd and cscript end their lines, CR LF; with FAKE_EXAMPLE_ENDS=lf,
      # LF alone.
      if [ -n "$output" ] && [ "${FAKE_EXAMPLE_ENDS:-crlf}" = lf ]; then
        printf '%b\n' "$output"
      elif [ -n "$output" ]; then
        printf '%b\n' "$output" | sed 's/$/\r/'
      fi ;;
    *) printf '%s' "${FAKE_PROGRAM_OUTPUT:-}" 2>/dev/null
       printf '%b' "${FAKE_PROGRAM_STDERR:-}" >&2 ;;
  esac
  exit 0
fi
if [ "${1##*/}" != osedition.exe ]; then
  echo "fake runner: the probe runs as ${1##*/}, not as osedition.exe" >&2
  exit 1
fi
printf '%b' "${FAKE_PROBE_ANSWER:-}"
printf '%b' "${FAKE_WINE_STDERR:-}" >&2

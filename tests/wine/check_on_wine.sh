#!/bin/bash
# Runs osedition under Wine answering as one Windows version, and holds
# what it prints to what Wine tells it there:
#   check_on_wine.sh --stands-for "PLATFORM MAJOR MINOR TYPE" --width 32|64
#                    [--wine-answers "PLATFORM MAJOR MINOR TYPE"]
#                    [--examples README | --text-examples README]
#                    VERSION PROBE PROGRAM RUNNER...
# A copy of PROBE (version_probe.cpp) runs first under PROGRAM's name,
# osedition.exe, as Wine keeps a version by file name: Wine must answer as
# the case is pinned to (what VERSION stands for, or --wine-answers), and
# know the name VERSION. PROGRAM must then print exactly the probe's text,
# whatever its arguments and with stdout full, and nothing on stderr but
# Wine's own lines; a line "wine-report: ..." says what it saw, for the
# table at make test's end (WIDTH is the build's). --examples also runs
# the README's batch file and VBScript as an administrator pastes them,
# with the program beside them, without it and with a copy that cannot
# run; --text-examples, beside it alone. RUNNER is tools/wine/run.sh and
# its options. Where 32-bit Wine cannot start, the case fails, or skips
# where skips are allowed.
set -u
here=$(dirname "$(realpath "$0")")
source "$here/../test-lib.sh"
# What Wine itself writes to stderr as a program runs: the lines of the one
# channel that the runner turns on, err:ver.
wine_stderr='^([0-9a-f]{4,}:)?err:ver:'

stands_for=""
width=""
wine_answers=""
readme=""
folders="every"
while [ $# -gt 0 ]; do
  case $1 in
    --stands-for) stands_for=$2; shift 2 ;;
    --width) width=$2; shift 2 ;;
    --wine-answers) wine_answers=$2; shift 2 ;;
    --examples) readme=$2; shift 2 ;;
    --text-examples) readme=$2; folders=beside; shift 2 ;;
    *) break ;;
  esac
done
[[ $# -ge 4 && -n $stands_for && $width =~ ^(32|64)$ && $(basename "$3") = osedition.exe ]] || {
  echo "usage: check_on_wine.sh --stands-for \"PLATFORM MAJOR MINOR TYPE\" --width 32|64 [--wine-answers \"PLATFORM MAJOR MINOR TYPE\"] [--examples README | --text-examples README] VERSION PROBE PROGRAM RUNNER..." >&2
  echo "(PROGRAM is named osedition.exe: the probe runs under that name)" >&2
  exit 2
}
version=$1 probe=$2 program=$3
shift 3
runner=("$@")
pinned=${wine_answers:-$stands_for}
[ -f "$probe" ] || { echo "FAIL: no probe $probe"; exit 1; }

# The names whose version the probe's run sets: the program's, and those
# that run the examples.
also=()
[ -n "$readme" ] && also=(--also cmd.exe --also cscript.exe)

# Stopped, the case ends the prefix's Wine server too, which would wait
# for the next case 30 s.
# shellcheck disable=SC2317 # make_scratch's trap runs it
at_exit() {
  local i
  [ "$1" -gt 128 ] || return 0
  for ((i = 0; i < ${#runner[@]} - 1; i++)); do
    [ "${runner[i]}" != --prefix ] || "$here/../../tools/wine/stop.sh" "${runner[i + 1]}"
  done
}
make_scratch
mkdir "$scratch/probe"
cp "$probe" "$scratch/probe/osedition.exe" || exit 1
"${runner[@]}" --windows "$version" "${also[@]}" "$scratch/probe/osedition.exe" \
  < /dev/null > "$scratch/probe-answer" 2> "$scratch/probe-stderr"
status=$?
if [ "$status" -eq 77 ]; then
  cat "$scratch/probe-stderr"
  reason=$(grep -a -m 1 'cannot run' "$scratch/probe-stderr")
  skip "as $version: ${reason#"[wine] "}"
fi
not_text=$(not_text "$scratch/probe-answer")
if [ -n "$not_text" ]; then
  echo "FAIL: the probe's answer as $version is not text ($not_text): '$(visible < "$scratch/probe-answer")'"
  exit 1
fi
answer=$(tr -d '\r' < "$scratch/probe-answer")
if [ "$status" -ne 0 ] || [ -z "$answer" ]; then
  echo "FAIL: the probe did not run as $version (exit $status): $(head -c 500 "$scratch/probe-stderr")"
  exit 1
fi
mapfile -t lines <<< "$answer"
told=${lines[0]} itself=${lines[1]:-} bracketed=${lines[2]:-}
number='[0-9]{1,10}'
if [ ${#lines[@]} -ne 3 ] ||
   ! [[ $told =~ ^($number\ ){4}($number|none)$ || $told = failed ]] ||
   ! [[ $itself =~ ^($number\ ){3}$number$ || $itself = failed ]] ||
   ! [[ $bracketed =~ ^\[.*\]$ ]]; then
  echo "FAIL: cannot read what the probe answered as $version: ${answer@Q}"
  exit 1
fi
expected=${bracketed:1:${#bracketed}-2}
unknown=$(grep -a -m 1 'Invalid Windows version' "$scratch/probe-stderr")
if [ -n "$unknown" ]; then
  echo "FAIL: Wine does not know the Windows version $version, so it answered as its default, '$itself': $unknown"
  exit 1
fi
if [ "$itself" != "$pinned" ]; then
  # shellcheck disable=SC2016 # the quotes are text within double quotes
  echo "FAIL: Wine as $version answered as platform, major, minor, product type '$itself', but the case is pinned to '$pinned' ($version stands for '$stands_for'${wine_answers:+; this Wine is known to answer '$wine_answers' instead: if it now answers as the name stands for, take that out of the table in tests/wine/CMakeLists.txt})"
  exit 1
fi
echo "Wine as $version is platform, major, minor, product type $itself, as the case is pinned to, and tells osedition platform, major, minor, product type, code: $told"
echo "expected: '$expected'"
# Not with stdout closed: Wine reuses a closed descriptor 1 for a file of
# its own (seen: the working directory), and the program's text would be
# written there (the likely cause of a rare failure of the run after it).
"$here/../program/check_output.sh" --keep-stdout-open \
  --runner-stderr "$wine_stderr" "$expected" "${runner[@]}" --keep-version "$program" || exit 1
printf 'wine-report: %-10s %-6s %-14s "%s"\n' "$version" "$width-bit" "$told" "$expected"
[ -n "$readme" ] || exit 0

# The README's examples, pasted into a script as an administrator pastes
# them: after the line a script starts with, and before one more line,
# which must still run as written, last. Each runs from a folder whose name
# holds blanks and parentheses, started from another folder: with a copy of
# PROGRAM named osedition.exe beside it, without, and with an empty
# osedition.exe beside it, which cannot run, as a program cut short on its
# way cannot, or the 64-bit one on 32-bit Windows.
beside="$scratch/Login scripts (x86)"
alone="$scratch/Scripts, alone (x86)"
unusable="$scratch/Scripts, a copy that cannot run (x86)"
mkdir "$beside" "$alone" "$unusable"
cp "$program" "$beside/osedition.exe"
: > "$unusable/osedition.exe"
if [ -n "$expected" ]; then
  found="Edition: \"$expected\""
else
  found="Not Windows Vista or Windows Server 2008"
fi
# name|where it stands in the script|the script's name|how Wine runs it,
#   after the runner|the lines before it|the lines after it, the last of
#   which must print last (\n parts lines)|what those print
examples=(
  'edition.bat|at the top level|edition.bat|cmd /c call|@echo off|echo Hello!|Hello!'
  'edition.bat|inside a block|in-a-block.bat|cmd /c call|@echo off\nif "%OS%"=="Windows_NT" (|echo Hello!\n)|Hello!'
  'edition.vbs|at the top level|edition.vbs|cscript //nologo|Option Explicit|WScript.Echo "Hello!"|Hello!'
)
for example in "${examples[@]}"; do
  IFS='|' read -r name stands script command before after last_prints <<< "$example"
  code=$("$here/readme_example.sh" "$readme" "$name") || {
    echo "FAIL: no example $name in $readme"
    exit 1
  }
  # Inside a block, cmd may read a parenthesis of a rem line as the
  # block's, which Wine's cmd may not: the README says to keep them out.
  if [ "$stands" = "inside a block" ] &&
     rem_lines=$(grep -a -n -i -E '^[[:blank:]]*rem[[:blank:]].*[()]' <<< "$code"); then
    fail "the README's $name has a rem line with a parenthesis, which cmd may read as the block's: $rem_lines"
  fi
  for folder in "$beside" "$alone" "$unusable"; do
    [ "$folders" = every ] || [ "$folder" = "$beside" ] || continue
    case $folder in
      "$beside")
        where="with osedition.exe beside it"
        wanted=$found$'\n'$last_prints ;;
      "$alone")
        where="without osedition.exe"
        wanted="osedition.exe is not beside this script"$'\n'$last_prints ;;
      *)
        where="with an empty osedition.exe beside it, which cannot run"
        wanted="osedition.exe is beside this script but could not run"$'\n'$last_prints ;;
    esac
    where="$stands, $where"
    # As a Windows editor saves it: CRLF.
    printf '%s\n' "${before//\\n/$'\n'}" "$code" "${after//\\n/$'\n'}" |
      sed 's/$/\r/' > "$folder/$script"
    # Z: is Wine's drive for the root of the file system.
    windows_folder=Z:${folder//\//\\}
    # What it prints is compared as bytes: cmd and cscript end every line
    # with CR LF, so a carriage return within a line, a line end missing
    # or a blank line more is told, and so are bytes that are not text;
    # both are shown as visible shows them (a CR as ^M, a line's end as $).
    # (Once in a few dozen runs on a busy machine, Wine has failed an
    # example in a way of its own, printing nothing or ShellExecuteEx's
    # "Internal error": the case fails, and ctest runs it once more.)
    printf '%s\r\n' "${wanted//$'\n'/$'\r\n'}" > "$scratch/wanted"
    # shellcheck disable=SC2086 # the command is its words
    (cd "$scratch" &&
       "${runner[@]}" --keep-version $command "$windows_folder\\$script" \
         < /dev/null > "$scratch/stdout" 2> "$scratch/stderr")
    printed="'$(visible < "$scratch/stdout")'"
    not_text=$(not_text "$scratch/stdout")
    own_stderr=$(foreign_bytes "$scratch/stderr" "$wine_stderr")
    if ! cmp -s "$scratch/stdout" "$scratch/wanted" || [ -n "$own_stderr" ]; then
      fail "the README's $name, $where, printed $printed${not_text:+ ($not_text)}, expected '$(visible < "$scratch/wanted")'${own_stderr:+; wrote to stderr: $own_stderr}"
    else
      echo "PASS: the README's $name, $where, printed $printed"
    fi
  done
done

# Where the script turns delayed expansion on, and the folder's name holds
# a !, cmd takes the ! out of the path: the batch lines then say that the
# program is not beside them, as the README says of them.
if [ "$folders" = every ]; then
  bang="$scratch/Scripts! (x86)"
  mkdir "$bang" && cp "$program" "$bang/osedition.exe"
  printf '%s\n' "@echo off" "setlocal EnableDelayedExpansion" \
    "$("$here/readme_example.sh" "$readme" edition.bat)" "echo Hello" | sed 's/$/\r/' > "$bang/delayed.bat"
  printf 'osedition.exe is not beside this script\r\nHello\r\n' > "$scratch/wanted"
  (cd "$scratch" && "${runner[@]}" --keep-version cmd /c call "Z:${bang//\//\\}\\delayed.bat" \
     < /dev/null > "$scratch/stdout" 2> /dev/null)
  if cmp -s "$scratch/stdout" "$scratch/wanted"; then
    echo "PASS: the README's edition.bat, with delayed expansion on and a ! in its folder's name, says, as the README says: $(visible < "$scratch/stdout")"
  else
    fail "the README's edition.bat, with delayed expansion on and a ! in its folder's name, printed '$(visible < "$scratch/stdout")', not what the README says it prints there, '$(visible < "$scratch/wanted")'"
  fi
fi
finish

#!/bin/bash
# Runs a Windows program under Wine, answering as a stated Windows version:
#   run-under-wine.sh [--prefix DIR] [--windows VERSION] [--also NAME]...
#                     PROGRAM [ARGUMENT...]
#   run-under-wine.sh [--prefix DIR] --keep-version PROGRAM [ARGUMENT...]
# PROGRAM is a .exe file, or a Wine built-in such as cmd. It reads the
# caller's stdin: give it /dev/null unless it is meant to read (Wine's cmd,
# with a terminal on its stdin, is its interactive shell and waits for
# input). Nothing else this script starts reads stdin.
# VERSION (vista, win2008, winxp, ...; default $OSEDITION_WINDOWS_VERSION)
# must be given: before PROGRAM starts, Wine is set, in one start of its
# reg, to answer PROGRAM, and each program NAME that PROGRAM starts
# (osedition.exe from a batch file, say), as that version. Wine keeps these
# settings by file name, in the prefix; they are made anew on every run, so
# that no run inherits what an earlier one left.
# --keep-version sets nothing: PROGRAM answers as the prefix says for its
# file name. It is for a caller that set the version with an earlier run of
# this script, under the same file name, and proved it through a probe (as
# check_on_wine.sh does), to spare a start of reg on every later run.
# DIR is the Wine prefix, by default build/wine-prefix of this project;
# never an inherited WINEPREFIX or ~/.wine. It is made only in an empty
# folder or in one that carries the project's marker (see wine-env.sh).
# Exits 77 when PROGRAM is 32-bit and this machine cannot run 32-bit Wine,
# saying why on stderr; 2 on a usage error.
set -u
here=$(realpath "$0")
here=${here%/*}
source "$here/wine-env.sh"

usage() {
  echo "usage: run-under-wine.sh [--prefix DIR] [--windows VERSION] [--also NAME]... PROGRAM [ARGUMENT...]" >&2
  echo "       run-under-wine.sh [--prefix DIR] --keep-version PROGRAM [ARGUMENT...]" >&2
  [ -n "${1:-}" ] && echo "run-under-wine.sh: $1" >&2
  exit 2
}

prefix=$here/../../build/wine-prefix
windows=""
keep_version=0
also=()
while [ $# -gt 0 ]; do
  case $1 in
    --prefix) [ $# -ge 2 ] || usage; prefix=$2; shift 2 ;;
    --windows) [ $# -ge 2 ] || usage; windows=$2; shift 2 ;;
    --also) [ $# -ge 2 ] || usage; also+=("$2"); shift 2 ;;
    --keep-version) keep_version=1; shift ;;
    --*) usage "unknown option $1" ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || usage
program=$1
shift
if [ "$keep_version" -eq 1 ]; then
  [[ -z $windows && ${#also[@]} -eq 0 ]] ||
    usage "--keep-version sets no version: it takes neither --windows nor --also"
else
  windows=${windows:-${OSEDITION_WINDOWS_VERSION:-}}
  [ -n "$windows" ] ||
    usage "state the Windows version Wine answers as: --windows VERSION or OSEDITION_WINDOWS_VERSION (vista, win2008, winxp, ...)"
  [[ $windows =~ ^[A-Za-z0-9]+$ ]] ||
    usage "not a Windows version name: ${windows@Q} (vista, win2008, winxp, ...)"
fi
# Wine looks its application defaults up by file name: cmd.exe, not cmd.
names=()
for name in "$program" "${also[@]}"; do
  name=${name##*/}
  name=${name##*\\}
  case ${name,,} in *.exe) ;; *) name=$name.exe ;; esac
  [[ $name == *[[:cntrl:]]* ]] && usage "a program name with a control character: ${name@Q}"
  names+=("$name")
done
wine_use_prefix "$(realpath -m "$prefix")"

loader=$WINE64_LOADER
if [ -f "$program" ] && [ "$(pe_bits "$program")" = 32 ]; then
  # The project's own registration, which set-up saw start 32-bit Wine,
  # spares starting the loader once more to see whether it starts.
  if ! i386_registered_by_us && ! wine_enable_i386; then
    wine_say "cannot run the 32-bit $program here: $WINE_I386_REASON"
    exit 77
  fi
  i386_prepare
  loader=$WINE32_LOADER
fi
wine_prefix_ensure || exit 1
wine_server_start

# set_versions: sets the version of every name in names to $windows, in one
# start of Wine's reg (about a fifth of a second), from a file of its own
# in the prefix. Once in many runs on a busy machine, reg has failed just
# after the prefix was made; it is then tried once more, and what it said
# is shown where that fails too.
set_versions() {
  local file name status attempt
  file=$(mktemp --tmpdir="$WINEPREFIX" --suffix=.reg set-version.XXXXXX) || return 1
  {
    printf 'Windows Registry Editor Version 5.00\r\n'
    for name in "${names[@]}"; do
      printf '\r\n[HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\%s]\r\n"Version"="%s"\r\n' \
        "$name" "$windows"
    done
  } > "$file"
  for attempt in 1 2; do
    "$WINE64_LOADER" reg import "$file" < /dev/null > /dev/null 2> "$file.said"
    status=$?
    [ "$status" -ne 0 ] || break
    if [ "$attempt" -eq 1 ]; then
      wine_say "Wine's reg failed (exit status $status); trying once more"
      sleep 1
    else
      cat "$file.said" >&2
    fi
  done
  rm -f "$file" "$file.said"
  return "$status"
}
if [ "$keep_version" -eq 0 ] && ! set_versions; then
  echo "cannot set the Windows version of ${names[*]} to $windows" >&2
  exit 1
fi
wine_start "$loader" "$program" "$@"
status=$?
# Set-up's registration was taken on trust above; a 32-bit loader that does
# not start after all (broken or removed since) means this machine cannot
# run the program either. Asked only after a failed run, it costs a
# working one nothing.
if [ "$status" -ne 0 ] && [ "$loader" = "$WINE32_LOADER" ] && ! wine_i386_runs; then
  wine_say "cannot run the 32-bit $program here: the 32-bit Wine loader $WINE32_LOADER does not start (make deps as root sets up what it needs)"
  exit 77
fi
exit "$status"

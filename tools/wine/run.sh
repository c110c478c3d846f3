#!/bin/bash
# Runs a Windows program under Wine in the build's own prefix, answering as
# a given Windows version: the Windows builds' CMAKE_CROSSCOMPILING_EMULATOR.
#   run.sh --prefix DIR [--windows VERSION [--also NAME]... | --keep-version]
#          PROGRAM [ARGUMENT...]
# Wine keeps a version per program name, in the prefix: --windows (or
# OSEDITION_WINDOWS_VERSION) sets it, in one start of reg, for PROGRAM and
# each NAME that PROGRAM starts (cmd.exe, say); --keep-version runs PROGRAM
# as an earlier run set it. PROGRAM is a .exe, or one of Wine's own (cmd,
# reg, wineboot), and reads the caller's stdin: give it /dev/null unless it
# is to read, as Wine's cmd waits for input on a terminal.
# Exits 77, saying why, where a 32-bit PROGRAM cannot start here.
set -u
usage() {
  echo "usage: run.sh --prefix DIR [--windows VERSION [--also NAME]... | --keep-version] PROGRAM [ARGUMENT...]" >&2
  [ -z "${1:-}" ] || echo "run.sh: $1" >&2
  exit 2
}
prefix="" windows="" keep=0 also=()
while [ $# -gt 0 ]; do
  case $1 in
    --prefix) [ $# -ge 2 ] || usage; prefix=$2; shift 2 ;;
    --windows) [ $# -ge 2 ] || usage; windows=$2; shift 2 ;;
    --also) [ $# -ge 2 ] || usage; also+=("$2"); shift 2 ;;
    --keep-version) keep=1; shift ;;
    --*) usage "unknown option $1" ;;
    *) break ;;
  esac
done
[[ -n $prefix && $# -ge 1 ]] || usage
if [ "$keep" -eq 1 ]; then
  [[ -z $windows && ${#also[@]} -eq 0 ]] || usage "--keep-version takes neither --windows nor --also"
else
  windows=${windows:-${OSEDITION_WINDOWS_VERSION:-}}
  [ -n "$windows" ] || usage "state the Windows version: --windows VERSION (vista, win2008, winxp, ...)"
  [[ $windows =~ ^[a-z0-9]+$ ]] || usage "not a Windows version name: ${windows@Q}"
fi
program=$1
shift

WINEPREFIX=$prefix
# shellcheck source=environment.sh
source "$(dirname "$0")/environment.sh" || exit 1

# Ctrl-C, TERM and a hang-up end the run at once: a Wine program takes
# INT for its console and goes on, and so do the prefix's services. stop
# SIGNAL ends every process this run began, found by the mark each
# inherits, as some may not have reached the Wine server yet (and would
# start a new one), then the Wine server and all it serves, then this
# script by SIGNAL, so that the script that ran it stops too. It takes no
# more signals till then. run's wait lets the trap run at once.
export OSEDITION_WINE_RUN=$$.$EPOCHREALTIME
stop() {
  local mark=$OSEDITION_WINE_RUN begun
  trap "" INT TERM HUP PIPE
  for _ in 1 2 3; do
    # grep and cut would carry the mark too, and be listed.
    begun=$(unset OSEDITION_WINE_RUN; grep -lsxzF "OSEDITION_WINE_RUN=$mark" /proc/[0-9]*/environ | cut -d/ -f3)
    [ -n "$begun" ] || break
    # shellcheck disable=SC2086 # one word for each process
    kill -KILL $begun 2> /dev/null
  done
  /usr/lib/wine/wineserver -k 2> /dev/null
  trap - "$1"
  kill -"$1" $$
}
trap 'stop INT' INT
trap 'stop TERM' TERM
trap 'stop HUP' HUP
# run COMMAND...: COMMAND, with this run's stdin, and its exit status.
run() {
  "$@" <&0 &
  wait $!
}

# One Wine server, which stays 30 s after the last program (3 s by
# default), serves a series of runs: starting it, with the prefix's
# services, costs a second or two. The services start with the first
# program, and keep its output open until the server stops, so that a
# caller who reads the output would wait for them: the first program is a
# command that does nothing, with no output.
if /usr/lib/wine/wineserver -p30 < /dev/null > /dev/null 2>&1; then
  run /usr/lib/wine/wine64 cmd /c exit < /dev/null > /dev/null 2>&1
fi

loader=/usr/lib/wine/wine64
# A PE32 file's optional header starts with 0x10b; its offset is at 0x3c.
if [ -f "$program" ]; then
  header=$(od -An -tu4 -j60 -N4 "$program" 2> /dev/null)
  magic=$(od -An -tx2 -j$((${header:-0} + 24)) -N2 "$program" 2> /dev/null)
  if [ "${magic// /}" = 010b ]; then
    loader=/usr/lib/wine/wine
    if ! "$loader" --version < /dev/null > /dev/null 2>&1; then
      echo "[wine] cannot run the 32-bit $program here: 32-bit Wine does not start (as root, make deps sets up what it needs)" >&2
      exit 77
    fi
  fi
fi

if [ "$keep" -eq 0 ]; then
  # Wine looks its application defaults up by file name: cmd.exe, not cmd.
  settings=$(mktemp --tmpdir="$WINEPREFIX" --suffix=.reg version.XXXXXX) || exit 1
  trap 'rm -f "$settings"' EXIT
  printf 'Windows Registry Editor Version 5.00\r\n' > "$settings"
  for name in "$program" "${also[@]}"; do
    name=${name##*/}
    [[ ${name,,} == *.exe ]] || name=$name.exe
    printf '\r\n[HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\%s]\r\n"Version"="%s"\r\n' \
      "$name" "$windows" >> "$settings"
  done
  run /usr/lib/wine/wine64 reg import "$settings" < /dev/null > /dev/null ||
    { echo "[wine] cannot set the Windows version of $program to $windows" >&2; exit 1; }
fi
run "$loader" "$program" "$@"

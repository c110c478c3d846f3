#!/bin/bash
# Runs a Windows program under Wine, answering as a stated Windows version:
#   run-under-wine.sh [--prefix DIR] [--windows VERSION] [--also NAME]...
#                     PROGRAM [ARGUMENT...]
# PROGRAM is a .exe file, or a Wine built-in such as cmd.
# VERSION (vista, win2008, winxp, ...; default $OSEDITION_WINDOWS_VERSION)
# must be given: Wine answers PROGRAM, and each program NAME that PROGRAM
# starts (osedition.exe from a batch file, say), as that version, so that
# no run inherits the version an earlier run left in the prefix.
# DIR is the Wine prefix, by default build/wine-prefix of this project;
# never an inherited WINEPREFIX or ~/.wine. It is made only in an empty
# folder or in one that carries the project's marker (see wine-env.sh).
# Exits 77 when PROGRAM is 32-bit and this machine cannot run 32-bit Wine,
# saying why on stderr; 2 on a usage error.
set -u
here=$(dirname "$(realpath "$0")")
source "$here/wine-env.sh"

usage() {
  echo "usage: run-under-wine.sh [--prefix DIR] [--windows VERSION] [--also NAME]... PROGRAM [ARGUMENT...]" >&2
  [ -n "${1:-}" ] && echo "run-under-wine.sh: $1" >&2
  exit 2
}

prefix=$here/../../build/wine-prefix
windows=${OSEDITION_WINDOWS_VERSION:-}
also=()
while [ $# -gt 0 ]; do
  case $1 in
    --prefix) [ $# -ge 2 ] || usage; prefix=$2; shift 2 ;;
    --windows) [ $# -ge 2 ] || usage; windows=$2; shift 2 ;;
    --also) [ $# -ge 2 ] || usage; also+=("$2"); shift 2 ;;
    --*) usage "unknown option $1" ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || usage
[ -n "$windows" ] ||
  usage "state the Windows version Wine answers as: --windows VERSION or OSEDITION_WINDOWS_VERSION (vista, win2008, winxp, ...)"
export WINEPREFIX
WINEPREFIX=$(realpath -m "$prefix")
program=$1
shift

loader=$WINE64_LOADER
if [ -f "$program" ] && [ "$(pe_bits "$program")" = 32 ]; then
  if ! wine_enable_i386; then
    echo "SKIPPED: cannot run the 32-bit $program: $WINE_I386_REASON" >&2
    exit 77
  fi
  loader=$WINE32_LOADER
fi
wine_prefix_ensure || exit 1

# Wine looks its application defaults up by file name: cmd.exe, not cmd.
for name in "$(basename "$program")" "${also[@]}"; do
  case ${name,,} in *.exe) ;; *) name=$name.exe ;; esac
  "$WINE64_LOADER" reg add "HKCU\\Software\\Wine\\AppDefaults\\$name" \
    /v Version /d "$windows" /f >/dev/null 2>&1 || {
    echo "cannot set the Windows version of $name to $windows" >&2
    exit 1
  }
done
exec "$loader" "$program" "$@"

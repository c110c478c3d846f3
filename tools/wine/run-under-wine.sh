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
here=$(realpath "$0")
here=${here%/*}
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
wine_use_prefix "$(realpath -m "$prefix")"
program=$1
shift

loader=$WINE64_LOADER
if [ -f "$program" ] && [ "$(pe_bits "$program")" = 32 ]; then
  # The project's own registration, which set-up saw start 32-bit Wine,
  # spares starting the loader once more to see whether it starts.
  if ! i386_registered_by_us && ! wine_enable_i386; then
    echo "SKIPPED: cannot run the 32-bit $program: $WINE_I386_REASON" >&2
    exit 77
  fi
  i386_prepare
  loader=$WINE32_LOADER
fi
wine_prefix_ensure || exit 1
wine_server_start

# Wine looks its application defaults up by file name: cmd.exe, not cmd.
# Setting one starts a Wine program, a fifth of a second. Wine keeps its
# registry when its server stops (it saves it even when killed with
# wineserver -k), and in a prefix of the project's only this script sets
# application defaults, so a name that the record in the prefix shows set
# to VERSION already is not set again. Making the prefix anew empties the
# record.
record=$WINEPREFIX/.osedition-versions
for name in "${program##*/}" "${also[@]}"; do
  case ${name,,} in *.exe) ;; *) name=$name.exe ;; esac
  set_to=""
  read -r set_to 2>/dev/null < "$record/${name,,}"
  [ "$set_to" = "$windows" ] && continue
  "$WINE64_LOADER" reg add "HKCU\\Software\\Wine\\AppDefaults\\$name" \
    /v Version /d "$windows" /f >/dev/null 2>&1 || {
    echo "cannot set the Windows version of $name to $windows" >&2
    exit 1
  }
  mkdir -p "$record" && printf '%s\n' "$windows" > "$record/${name,,}.new" &&
    mv "$record/${name,,}.new" "$record/${name,,}"
done
exec "$loader" "$program" "$@"

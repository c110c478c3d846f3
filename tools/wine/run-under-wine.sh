#!/bin/bash
# Runs a Windows program under Wine, in a prefix of the build's own:
#   run-under-wine.sh --prefix DIR PROGRAM [ARGUMENT...]
# PROGRAM is a .exe file, or a Wine built-in such as cmd. When
# OSEDITION_WINDOWS_VERSION is set (vista, win2008, winxp, ...), Wine
# answers PROGRAM as that version of Windows. Exits 77 when PROGRAM is
# 32-bit and this machine cannot run 32-bit Wine, saying why on stderr.
set -u
here=$(dirname "$(realpath "$0")")
source "$here/wine-env.sh"

if [ "$1" = --prefix ]; then
  WINEPREFIX=$(realpath -m "$2")
  shift 2
fi
export WINEPREFIX=${WINEPREFIX:-$HOME/.wine}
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

if [ -n "${OSEDITION_WINDOWS_VERSION:-}" ]; then
  "$WINE64_LOADER" reg add "HKCU\\Software\\Wine\\AppDefaults\\$(basename "$program")" \
    /v Version /d "$OSEDITION_WINDOWS_VERSION" /f >/dev/null 2>&1 || {
    echo "cannot set the Windows version of $program to $OSEDITION_WINDOWS_VERSION" >&2
    exit 1
  }
fi
exec "$loader" "$program" "$@"

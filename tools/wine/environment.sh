# shellcheck shell=bash
# The environment of every Wine run here, in the prefix that WINEPREFIX
# names (made whole): source it after setting WINEPREFIX.
WINEPREFIX=$(realpath -m -- "$WINEPREFIX")
# Wine says nothing but that a version name is not one of its own (it then
# answers as its default version), which the Wine cases look for.
export WINEDEBUG=-all,err+ver
# No Mono or Gecko installer prompts; nothing here needs either.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Menu entries and file types go into the prefix, not the home folder.
export WINEPREFIX XDG_DATA_HOME=$WINEPREFIX/xdg-data XDG_CONFIG_HOME=$WINEPREFIX/xdg-config
# Debian 13's Wine server aborts at its start ("free(): invalid pointer")
# whenever TMPDIR is set. Without it, the server makes its folder in /tmp,
# one for the prefix's life, and names it in the prefix's file wineserver.
unset TMPDIR

# shellcheck shell=bash
# The environment of every Wine run here, in the prefix that WINEPREFIX
# names (made whole): source it after setting WINEPREFIX.
WINEPREFIX=$(realpath -m -- "$WINEPREFIX")
# Wine says nothing but that a version name is not one of its own (it then
# answers as its default version), which the Wine cases look for.
export WINEDEBUG=-all,err+ver
# No Mono or Gecko installer prompts; nothing here needs either.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Menu entries and file types go into the prefix, not the home folder, and
# so does each Wine server's own folder, made in TMPDIR and left there.
export WINEPREFIX XDG_DATA_HOME=$WINEPREFIX/xdg-data XDG_CONFIG_HOME=$WINEPREFIX/xdg-config
export TMPDIR=$WINEPREFIX/tmp
mkdir -p "$TMPDIR"

#!/bin/bash
# The Wine runner never uses a folder that is not the project's:
#   check_runner_folders.sh FOLDER RUNNER
# It works in a scratch folder of its own inside FOLDER. RUNNER is
# run-under-wine.sh itself, without options. Started by hand with
# HOME and WINEPREFIX naming someone's own prefix, it runs in the project's
# prefix and leaves theirs alone; a non-empty folder not of the project's,
# or a file, named with --prefix is refused with a message naming it and
# left as it was.
set -u
[ $# -eq 2 ] || { echo "usage: check_runner_folders.sh FOLDER RUNNER" >&2; exit 2; }
folder=$1 runner=$2
here=$(dirname "$(realpath "$0")")
source "$here/../../tools/wine/wine-env.sh"
source "$here/../test-lib.sh"
make_scratch "$folder"


home=$scratch/home
mkdir -p "$home/.wine/drive_c"
echo "someone's settings" > "$home/.wine/user.reg"
echo "someone's program" > "$home/.wine/drive_c/program.exe"
before=$(snapshot "$home")
said=$(HOME=$home WINEPREFIX=$home/.wine "$runner" --windows win10 cmd /c echo hello < /dev/null 2>&1 |
         grep -a -vE "$WINE_OWN_STDERR")
said=${said//$'\r'/}
[ "$said" = hello ] || fail "without --prefix: cmd printed '$said', expected 'hello'"
[ "$(snapshot "$home")" = "$before" ] || fail "without --prefix: $home/.wine changed"
echo "without --prefix, HOME's and WINEPREFIX's .wine left as it was"

# name|what --prefix names, made by the line's command
refused=(
  "a folder of someone's|$scratch/someones-prefix|mkdir \"\$1\" && echo keep > \"\$1/keep-me\""
  "a file|$scratch/a-file|echo keep > \"\$1\""
)
for case in "${refused[@]}"; do
  IFS='|' read -r name prefix make <<< "$case"
  bash -c "$make" _ "$prefix"
  before=$(snapshot "$prefix")
  said=$("$runner" --prefix "$prefix" --windows win10 cmd /c echo hello < /dev/null 2>&1)
  status=$?
  if [ "$status" -eq 0 ]; then
    fail "$name: the run went ahead in $prefix"
  elif ! grep -a -qF "$prefix" <<< "$said"; then
    fail "$name: the message does not name $prefix: $said"
  elif [ "$(snapshot "$prefix")" != "$before" ]; then
    fail "$name: $prefix changed"
  else
    echo "$name: refused and left as it was: $said"
  fi
done

finish

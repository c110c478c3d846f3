#!/bin/bash
# The Wine runner keeps to the build's own prefix: started with HOME and
# WINEPREFIX naming someone's own prefix, it runs in the build's and leaves
# theirs as it was, menu entries and file types too:
#   check_runner_folders.sh RUNNER...
# RUNNER is tools/wine/run.sh and its options.
set -u
source "$(dirname "$(realpath "$0")")/../test-lib.sh"
[ $# -gt 0 ] || { echo "usage: check_runner_folders.sh RUNNER..." >&2; exit 2; }
make_scratch

home=$scratch/home
mkdir -p "$home/.wine/drive_c"
echo "someone's settings" > "$home/.wine/user.reg"
echo "someone's program" > "$home/.wine/drive_c/program.exe"
before=$(snapshot "$home")
said=$(HOME=$home WINEPREFIX=$home/.wine "$@" --windows win10 cmd /c echo hello < /dev/null 2>&1)
said=${said//$'\r'/}
[ "$said" = hello ] || fail "cmd printed '$said', expected 'hello'"
[ "$(snapshot "$home")" = "$before" ] || fail "$home changed: $(snapshot "$home")"
echo "HOME's and WINEPREFIX's .wine left as they were"
finish

#!/bin/bash
# The Wine runner sets the Windows version it is told on every run, so that
# no run inherits the version an earlier run left in the prefix; with
# --keep-version it sets nothing; it refuses a run that states no version,
# or both, or a name that cannot be one:
#   check_runner_version.sh RUNNER...
# RUNNER is tools/wine/run.sh and its options. Wine's cmd /c ver tells
# which version cmd.exe answers as.
set -u
source "$(dirname "$(realpath "$0")")/../test-lib.sh"
[ $# -gt 0 ] || { echo "usage: check_runner_version.sh RUNNER..." >&2; exit 2; }
runner=("$@")

# In order, each run after the one above it:
# name|the runner's options and command|its exit status|what it must print
cases=(
  "set to XP|--windows winxp cmd /c ver|0|Microsoft Windows 5.1.2600"
  "cmd.exe set to Windows 10 behind the runner's back|--windows winxp reg add HKCU\\Software\\Wine\\AppDefaults\\cmd.exe /v Version /d win10 /f|0|completed successfully"
  "set to XP again over what reg left|--windows winxp cmd /c ver|0|Microsoft Windows 5.1.2600"
  "set to Windows 10 over XP|--windows win10 cmd /c ver|0|Microsoft Windows 10.0."
  "kept|--keep-version cmd /c ver|0|Microsoft Windows 10.0."
  "cmd.exe set as well while reg runs|--windows win2008 --also cmd.exe reg query HKCU\\Software\\Wine|0|AppDefaults"
  "kept, as set with reg|--keep-version cmd /c ver|0|Microsoft Windows 6.0.6002"
  "no version stated|cmd /c ver|2|state the Windows version"
  "a version and --keep-version|--keep-version --windows winxp cmd /c ver|2|takes neither --windows nor --also"
  "not a version name|--windows win-xp cmd /c ver|2|not a Windows version name"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name words status must_print <<< "$case"
  read -ra words <<< "$words"
  said=$(env -u OSEDITION_WINDOWS_VERSION "${runner[@]}" "${words[@]}" < /dev/null 2>&1)
  got=$?
  said=${said//$'\r'/}
  if [ "$got" -ne "$status" ] || ! grep -a -qF -- "$must_print" <<< "$said"; then
    fail "$name: exit $got, expected $status and '$must_print'; said: $(head -c 300 <<< "$said")"
  else
    echo "$name: exit $got, '$must_print'"
  fi
done
finish

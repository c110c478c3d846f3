#!/bin/bash
# The README's examples for a fleet, run under Wine as written: a startup
# script made of the quick start's lines and those that record the text,
# on a file share and in the registry, runs on machines of three names and
# Windows versions, from one scripts folder; then the lines that read the
# share make one list of it. A folder stands for the share; each machine's
# name is set in cmd before it calls the script:
#   check_fleet.sh README PROGRAM RUNNER...
# Each machine must leave on the share a file named after it that holds
# its one line, "NAME,"TEXT"", and the same TEXT in the registry, where
# TEXT is what PROGRAM prints there; one whose copy cannot run writes no
# file. The list must hold each machine's line, and find print the
# servers'.
set -u
here=$(dirname "$(realpath "$0")")
source "$here/../test-lib.sh"
readme=$1 program=$2
shift 2
runner=("$@")
[[ -f $readme && -f $program && ${#runner[@]} -gt 0 ]] ||
  { echo "usage: check_fleet.sh README PROGRAM RUNNER..." >&2; exit 2; }
make_scratch
scripts="$scratch/Startup scripts (x86)"
broken="$scratch/Startup scripts, a copy that cannot run"
share="$scratch/Inventory share"
mkdir "$scripts" "$broken" "$share" "$scratch/desk"
cp "$program" "$scripts/osedition.exe"
: > "$broken/osedition.exe"
# windows PATH: PATH as Wine names it, on its drive Z:.
windows() { printf 'Z:%s' "${1//\//\\}"; }
key="HKLM\\SOFTWARE\\osedition-tests\\${scratch##*/}"

# example NAME: the README's example NAME, its SHARE and KEY lines set to
# this test's share and key, as an administrator sets them.
example() {
  "$here/readme_example.sh" "$readme" "$1" |
    SHARE=$(windows "$share") KEY=$key awk '
      /^set "SHARE=/ { $0 = "set \"SHARE=" ENVIRON["SHARE"] "\"" }
      /^set "KEY=/ { $0 = "set \"KEY=" ENVIRON["KEY"] "\"" }
      { print }' || { echo "FAIL: no example $1 in $readme"; exit 1; }
}
{ echo "@echo off"; example edition.bat && example to-share.bat && example to-registry.bat; } \
  > "$scratch/startup.bat" || exit 1
{ echo "@echo off"; example collect.bat; } > "$scratch/collect.bat" || exit 1
# As a Windows editor saves them: CR LF.
sed 's/$/\r/' "$scratch/startup.bat" > "$scripts/startup.bat"
cp "$scripts/startup.bat" "$broken/startup.bat"
sed 's/$/\r/' "$scratch/collect.bat" > "$scratch/desk/collect.bat"

# name|Windows version|the scripts folder
machines=("PC01|vista|$scripts" "PC02|win2008|$scripts" "PC03|winxp|$scripts" "PC04|vista|$broken")
listed=()
for machine in "${machines[@]}"; do
  IFS='|' read -r name version folder <<< "$machine"
  printf '@set COMPUTERNAME=%s\r\n@call "%s\\startup.bat"\r\n' "$name" "$(windows "$folder")" > "$scratch/$name.bat"
  "${runner[@]}" --windows "$version" --also osedition.exe --also reg.exe \
    cmd /c call "$(windows "$scratch/$name.bat")" < /dev/null > "$scratch/$name.said" 2>&1
  # cmd's exit status is the last command's, which a startup script's
  # lines need not make 0.
  [ $? -ne 77 ] || skip "as $version: $(grep -a -m 1 'cannot run' "$scratch/$name.said")"
  if [ "$folder" = "$broken" ]; then
    [ ! -e "$share/$name.txt" ] || fail "$name, whose copy cannot run, wrote $name.txt: $(visible < "$share/$name.txt")"
    [ -e "$share/$name.txt" ] || echo "$name ($version), whose copy cannot run: no file"
    continue
  fi
  text=$("${runner[@]}" --keep-version "$scripts/osedition.exe" < /dev/null)
  printf '%s,"%s"\r\n' "$name" "$text" > "$scratch/wanted"
  listed+=("$name,\"$text\"")
  if ! cmp -s "$share/$name.txt" "$scratch/wanted"; then
    fail "$name ($version): $name.txt holds '$(visible < "$share/$name.txt" 2> /dev/null)', expected '$(visible < "$scratch/wanted")'; the script said '$(visible < "$scratch/$name.said")'"
  else
    echo "$name ($version): $name.txt holds '$(visible < "$share/$name.txt")'"
  fi
  recorded=$("${runner[@]}" --keep-version reg query "$key" /v WindowsEdition < /dev/null | tr -d '\r' |
               sed -n 's/^    WindowsEdition    REG_SZ    //p')
  [ "$recorded" = "$text" ] || fail "$name ($version): the registry holds '$recorded', expected '$text'"
done
"${runner[@]}" --keep-version reg delete "$key" /f < /dev/null > /dev/null 2>&1

(cd "$scratch/desk" && "${runner[@]}" --windows vista cmd /c call "$(windows "$scratch/desk/collect.bat")" \
   < /dev/null > "$scratch/found" 2>&1)
wanted_list=$(printf '%s\n' "${listed[@]}" | sort)
got_list=$(tr -d '\r' < "$scratch/desk/editions.csv" 2> /dev/null | sort)
[ "$got_list" = "$wanted_list" ] || fail "editions.csv holds '$got_list', expected '$wanted_list'"
servers=$(printf '%s\n' "${listed[@]}" | grep -a ',"Windows Server 2008 ')
found=$(tr -d '\r' < "$scratch/found" | grep -a .)
[ "$found" = "$servers" ] || fail "find printed '$found', expected the servers' lines, '$servers'"
[ "$failures" -ne 0 ] || echo "editions.csv lists ${#listed[@]} machines; find printed the servers': $found"
finish

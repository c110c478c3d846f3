#!/bin/bash
# What the set-up's installation of a fast qemu changes, as root, with
# apt-get replaced by a recorder that answers its simulation (apt-get -s)
# with what apt answered on a Debian 12 machine, and apt's sources in a
# folder of the scratch's:
#   check_install_qemu.sh SOURCE_DIR FOLDER
# - Where apt would install qemu-user alone, it is installed from
#   bookworm-backports without what it recommends, and the source added
#   for that suite is said with its undo.
# - Where apt would also upgrade Debian 12's qemu-user-static and install
#   qemu-user-binfmt, or remove a package, nothing is installed, those
#   packages are named, and the source added is taken out again.
# - Where apt cannot say, or the suite cannot be reached, nothing comes
#   from it, and the source added is taken out again.
# A user namespace stands in for root where the tests do not run as root.
# It works in a scratch folder of its own inside FOLDER.
set -u
source_dir=$1
here=$(dirname "$(realpath "$0")")
source "$here/../test-lib.sh"
make_scratch "$2"
source "$here/setup-lib.sh"
install=$source_dir/tools/install-qemu.sh
[ -x "$install" ] || { echo "FAIL: no $install"; exit 1; }

mkdir -p "$scratch/bin" "$scratch/sources"
printf 'Dir::Etc::sourceparts "%s/sources/";\n' "$scratch" > "$scratch/apt.conf"
cat > "$scratch/bin/apt-get" <<'RECORDER'
#!/bin/bash
printf '%q ' "$@" >> "$APT_GET_RECORD"
echo >> "$APT_GET_RECORD"
case "$1 $2" in
  indextargets*) echo "file:/srv/debian-mirror/debian" ;;
  update*) exit "${FAKE_UPDATE_STATUS:-0}" ;;
  "-s install") cat "$FAKE_SIMULATION"; exit "${FAKE_SIMULATION_STATUS:-0}" ;;
esac
RECORDER
chmod +x "$scratch/bin/apt-get"

# What apt-get -s install --no-install-recommends -t bookworm-backports
# qemu-user printed, where the machine's dpkg held qemu-user-static of
# Debian 12, and where it held no qemu at all; and what it says where it
# cannot install it.
version='1:10.0.2+ds-2+deb13u1~bpo12+1 Debian Backports:oldstable-backports [amd64]'
cat > "$scratch/with-qemu-user-static" <<EOF
The following NEW packages will be installed:
  qemu-user qemu-user-binfmt
The following packages will be upgraded:
  qemu-user-static
1 upgraded, 2 newly installed, 0 to remove and 158 not upgraded.
Inst qemu-user-static [1:7.2+dfsg-7+deb12u18+b3] ($version) []
Inst qemu-user-binfmt ($version) []
Inst qemu-user ($version)
Conf qemu-user-static ($version)
Conf qemu-user-binfmt ($version)
Conf qemu-user ($version)
EOF
cat > "$scratch/qemu-user-alone" <<EOF
The following NEW packages will be installed:
  qemu-user
0 upgraded, 1 newly installed, 0 to remove and 158 not upgraded.
Inst qemu-user ($version)
Conf qemu-user ($version)
EOF
cat > "$scratch/removing" <<EOF
Remv qemu-user-static [1:7.2+dfsg-7+deb12u18+b3]
Inst qemu-user ($version)
Conf qemu-user ($version)
EOF
echo "E: Unable to locate package qemu-user" > "$scratch/not-found"
list=$scratch/sources/osedition-backports.sources

# name|simulation|update's exit status|the simulation's exit status|exit
#   status|what it must say|whether apt-get installs from backports (yes
#   or no)|the source left (yes or no)
cases=(
  "qemu-user alone|qemu-user-alone|0|0|0|set-up: added the apt source $list for bookworm-backports (undo: rm $list; apt-get update)|yes|yes"
  "Debian 12's qemu-user-static installed|with-qemu-user-static|0|0|1|would also install, upgrade or remove qemu-user-static qemu-user-binfmt, so set-up installs nothing|no|no"
  "a package removed|removing|0|0|1|would also install, upgrade or remove qemu-user-static, so set-up installs nothing|no|no"
  "the simulation fails|not-found|0|100|1|apt cannot install qemu-user from bookworm-backports: E: Unable to locate package qemu-user|no|no"
  "backports cannot be reached|qemu-user-alone|100|0|1|bookworm-backports cannot be reached|no|no"
)
# The simulation asks what the installation itself would do.
simulated='-s install --no-install-recommends -t bookworm-backports qemu-user '
for case in "${cases[@]}"; do
  IFS='|' read -r name simulation update_status simulation_status status must_say installs left <<< "$case"
  rm -f "$list" "$scratch/calls"
  said=$(env PATH="$scratch/bin:$PATH" APT_CONFIG="$scratch/apt.conf" \
           APT_GET_RECORD="$scratch/calls" FAKE_SIMULATION="$scratch/$simulation" \
           FAKE_UPDATE_STATUS="$update_status" FAKE_SIMULATION_STATUS="$simulation_status" \
           "${as_root[@]}" "$install" bookworm 2>&1 < /dev/null)
  got=$?
  calls=$(cat "$scratch/calls" 2>/dev/null)
  installed=no
  grep -qx 'install -y -q --no-install-recommends -t bookworm-backports qemu-user ' <<< "$calls" &&
    installed=yes
  [ -e "$list" ] && source_left=yes || source_left=no
  if [ "$got" -ne "$status" ] || ! grep -qF -- "$must_say" <<< "$said" ||
     [ "$installed" != "$installs" ] || [ "$source_left" != "$left" ]; then
    fail "$name: exit status $got (expected $status), installed from backports: $installed (expected $installs), source left: $source_left (expected $left); said: $said; apt-get was asked: $calls"
  elif [ "$update_status" -eq 0 ] && ! grep -qxF -- "$simulated" <<< "$calls"; then
    fail "$name: apt-get was not asked $simulated; it was asked: $calls"
  else
    echo "$name: exit status $got, installed from backports: $installed, source left: $source_left: $(grep -F -- "$must_say" <<< "$said" | head -n 1)"
  fi
done
finish

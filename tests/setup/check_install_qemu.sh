#!/bin/bash
# What the set-up's installation of a fast qemu changes, as root, with
# apt-get replaced by a recorder that answers as apt answered on a Debian
# 12 machine, apt's sources in a folder of the scratch's, and binfmt_misc a
# folder of the scratch's too (no registration of the machine's is read or
# touched):
#   check_install_qemu.sh SOURCE_DIR FOLDER
# - Every apt-get install is simulated first (apt-get -s) with the same
#   request: the recorder notes any that was not.
# - Where apt would install qemu-user 8 or newer alone, it is installed
#   from bookworm-backports without what it recommends, and the source
#   added for that suite is said with its undo.
# - Where apt would also upgrade Debian 12's qemu-user-static and install
#   qemu-user-binfmt, or remove a package, or where it would install a
#   qemu-user older than 8, nothing is installed, and the source added is
#   taken out again.
# - Where apt-get update fails, it says so with apt's own words, whichever
#   source failed; where apt cannot install qemu-user from the suite, it
#   shows apt's words too. Nothing is installed.
# - Where binfmt_misc holds a qemu-i386 registration of another's, which
#   set-up leaves as it is, nothing is installed.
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

answers=$scratch/answers
mkdir -p "$scratch/bin" "$scratch/sources" "$answers"
printf 'Dir::Etc::sourceparts "%s/sources/";\n' "$scratch" > "$scratch/apt.conf"
list=$scratch/sources/osedition-backports.sources
# The recorder: update fails never, always, or while the backports source
# is there (FAKE_UPDATE_FAILS); an install not simulated first with the
# same request is noted in the record.
cat > "$scratch/bin/apt-get" <<'RECORDER'
#!/bin/bash
printf '%q ' "$@" >> "$APT_GET_RECORD"
echo >> "$APT_GET_RECORD"
# request ARGUMENT...: the words of an install, but -s, -y and -q.
request() {
  local word
  for word; do
    case $word in -s | -y | -q) ;; *) printf '%q ' "$word" ;; esac
  done
}
case " $* " in
  *" indextargets "*) echo "file:/srv/debian-mirror/debian" ;;
  *" update "*)
    cat "$FAKE_ANSWERS/$FAKE_UPDATE"
    case $FAKE_UPDATE_FAILS in
      always) exit 100 ;;
      with-backports) [ ! -e "$FAKE_LIST" ] || exit 100 ;;
    esac ;;
  *" -s install "*)
    request "$@" >> "$APT_GET_RECORD.simulated"
    echo >> "$APT_GET_RECORD.simulated"
    cat "$FAKE_ANSWERS/$FAKE_SIMULATION"
    exit "$FAKE_SIMULATION_STATUS" ;;
  *" install "*)
    grep -a -qxF -- "$(request "$@")" "$APT_GET_RECORD.simulated" 2>/dev/null ||
      echo "NOT SIMULATED FIRST: $*" >> "$APT_GET_RECORD"
    exit "$FAKE_INSTALL_STATUS" ;;
esac
RECORDER
chmod +x "$scratch/bin/apt-get"

# What apt-get -s install --no-install-recommends -t bookworm-backports
# qemu-user said where the machine's dpkg held qemu-user-static of Debian
# 12, and where it held no qemu at all; and what it says where it would
# take Debian 12's qemu-user, where the suite lacks qemu-user, and where
# apt has no index of the suite.
version='1:10.0.2+ds-2+deb13u1~bpo12+1 Debian Backports:oldstable-backports [amd64]'
cat > "$answers/with-qemu-user-static" <<END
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
END
cat > "$answers/qemu-user-alone" <<END
The following NEW packages will be installed:
  qemu-user
0 upgraded, 1 newly installed, 0 to remove and 158 not upgraded.
Inst qemu-user ($version)
Conf qemu-user ($version)
END
cat > "$answers/removing" <<END
Remv qemu-user-static [1:7.2+dfsg-7+deb12u18+b3]
Inst qemu-user ($version)
Conf qemu-user ($version)
END
cat > "$answers/debian-12-qemu-user" <<'END'
Inst qemu-user (1:7.2+dfsg-7+deb12u18+b3 Debian:12.15/oldstable [amd64])
Conf qemu-user (1:7.2+dfsg-7+deb12u18+b3 Debian:12.15/oldstable [amd64])
END
echo "E: Unable to locate package qemu-user" > "$answers/not-found"
no_release="E: The value 'bookworm-backports' is invalid for APT::Default-Release as such a release is not available in the sources"
echo "$no_release" > "$answers/no-release"

# What apt-get update said: where all went well; where the mirror has no
# bookworm-backports; where another source of the machine's is broken;
# and where the suite's host could not be reached (it ends well then,
# with warnings).
cat > "$answers/updated" <<'END'
Get:1 file:/srv/debian-mirror/debian bookworm-backports InRelease
Reading package lists...
END
no_release_file="E: The repository 'file:/srv/debian-mirror/debian bookworm-backports Release' does not have a Release file."
cat > "$answers/no-release-file" <<END
Err:2 file:/srv/debian-mirror/debian bookworm-backports Release
  File not found - /srv/debian-mirror/debian/dists/bookworm-backports/Release (2: No such file or directory)
Reading package lists...
$no_release_file
END
not_signed="E: The repository 'file:/srv/other bookworm Release' is not signed."
cat > "$answers/another-source" <<END
Reading package lists...
$not_signed
END
not_connected="W: Failed to fetch http://127.0.0.1:9/debian/dists/bookworm-backports/InRelease  Could not connect to 127.0.0.1:9 (127.0.0.1). - connect (111: Connection refused)"
cat > "$answers/not-reached" <<END
Err:1 http://127.0.0.1:9/debian bookworm-backports InRelease
  Could not connect to 127.0.0.1:9 (127.0.0.1). - connect (111: Connection refused)
Reading package lists...
$not_connected
W: Some index files failed to download. They have been ignored, or old ones used instead.
END

# name | binfmt_misc's qemu-i386 registration: none, ours (its interpreter
#   the installed qemu-i386) or another's | update's answer | when update
#   fails: never, always or with-backports (while the source is there) |
#   the simulation's answer | its exit status | the installation's exit
#   status | the script's exit status | what it must say, parts parted by
#   ~ | whether apt-get is asked to install (yes or no) | the source left
#   (yes or no)
added="set-up: added the apt source $list for bookworm-backports (undo: rm $list; apt-get update)"
cases=(
  "qemu-user alone|none|updated|never|qemu-user-alone|0|0|0|$added|yes|yes"
  "qemu-user alone, set-up's registration there|ours|updated|never|qemu-user-alone|0|0|0|$added|yes|yes"
  "Debian 12's qemu-user-static installed|none|updated|never|with-qemu-user-static|0|0|1|would also install, upgrade or remove qemu-user-static qemu-user-binfmt, so set-up installs nothing|no|no"
  "a package removed|none|updated|never|removing|0|0|1|would also install, upgrade or remove qemu-user-static, so set-up installs nothing|no|no"
  "Debian 12's qemu-user would come|none|updated|never|debian-12-qemu-user|0|0|1|apt would install qemu-user 7.2+dfsg-7+deb12u18+b3, older than 8|no|no"
  "the suite has no qemu-user|none|updated|never|not-found|100|0|1|apt cannot install qemu-user from bookworm-backports~E: Unable to locate package qemu-user|no|no"
  "the suite's host not reached|none|not-reached|never|no-release|100|0|1|apt cannot install qemu-user from bookworm-backports~$no_release~$not_connected|no|no"
  "update fails on the suite's source|none|no-release-file|with-backports|qemu-user-alone|0|0|1|apt-get update failed, so set-up installs no qemu-user~$no_release_file|no|no"
  "update fails on another source|none|another-source|always|qemu-user-alone|0|0|1|apt-get update failed, so set-up installs no qemu-user~$not_signed~the source $list is removed again, but apt-get update failed after that|no|no"
  "the installation fails|none|updated|never|qemu-user-alone|0|100|1|apt-get could not install qemu-user from bookworm-backports|yes|no"
  "a registration of another's|another's|updated|never|qemu-user-alone|0|0|1|a qemu-i386 registration that is not set-up's (enabled, its interpreter /usr/bin/qemu-i386-static)~echo -1 > $scratch/binfmt/qemu-i386|no|no"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name entry update update_fails simulation simulation_status install_status \
    status must_say installs left <<< "$case"
  rm -rf "$list" "$scratch/calls" "$scratch/calls.simulated" "$scratch/binfmt"
  mkdir "$scratch/binfmt" || exit 1
  case $entry in
    ours) interpreter=/usr/bin/qemu-i386 ;;
    "another's") interpreter=/usr/bin/qemu-i386-static ;;
    *) interpreter="" ;;
  esac
  [ -z "$interpreter" ] ||
    printf 'enabled\ninterpreter %s\nflags: F\noffset 0\n' "$interpreter" > "$scratch/binfmt/qemu-i386"
  said=$(env PATH="$scratch/bin:$PATH" APT_CONFIG="$scratch/apt.conf" \
           OSEDITION_BINFMT_DIR="$scratch/binfmt" APT_GET_RECORD="$scratch/calls" \
           FAKE_ANSWERS="$answers" FAKE_LIST="$list" FAKE_UPDATE="$update" \
           FAKE_UPDATE_FAILS="$update_fails" FAKE_SIMULATION="$simulation" \
           FAKE_SIMULATION_STATUS="$simulation_status" FAKE_INSTALL_STATUS="$install_status" \
           "${as_root[@]}" "$install" bookworm 2>&1 < /dev/null)
  got=$?
  calls=$(cat "$scratch/calls" 2>/dev/null)
  installed=no
  grep -a -qx 'install -y -q --no-install-recommends -t bookworm-backports qemu-user ' <<< "$calls" &&
    installed=yes
  [ -e "$list" ] && source_left=yes || source_left=no
  unsaid=$(tr '~' '\n' <<< "$must_say" | while IFS= read -r part; do
             grep -a -qF -- "$part" <<< "$said" || echo "$part"
           done)
  if [ "$got" -ne "$status" ] || [ -n "$unsaid" ] ||
     [ "$installed" != "$installs" ] || [ "$source_left" != "$left" ]; then
    fail "$name: exit status $got (expected $status), installed from backports: $installed (expected $installs), source left: $source_left (expected $left), not said: ${unsaid:-nothing}; said: $said; apt-get was asked: $calls"
  elif grep -a -q '^NOT SIMULATED FIRST' <<< "$calls"; then
    fail "$name: an apt-get install was not simulated first; apt-get was asked: $calls"
  else
    echo "$name: exit status $got, installed from backports: $installed, source left: $source_left: $(grep -a -F -- "${must_say%%~*}" <<< "$said" | head -n 1)"
  fi
done
finish

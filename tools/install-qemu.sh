#!/bin/bash
# Installs qemu-user 8 or newer, for fast 32-bit Wine, from the backports
# suite of this Debian release, as root, changing nothing else:
#   install-qemu.sh CODENAME
# Where binfmt_misc holds a qemu-i386 registration that is not set-up's
# (its interpreter is not /usr/bin/qemu-i386), nothing is done: set-up
# leaves it as it is, and it keeps the name that set-up's would take, so
# 32-bit programs would not reach a qemu-user installed here.
# The suite comes from the same place as the machine's own Debian packages
# (apt-get indextargets), so that a local mirror keeps working; its source
# goes where apt keeps its sources, and its default priority keeps every
# other package on the stable suite. The installation is asked of apt
# first (apt-get -s). Where apt would install, upgrade or remove any
# package but qemu-user (where Debian 12's qemu-user-static is installed,
# say, it would upgrade that and install qemu-user-binfmt), those packages
# are named and nothing is installed; so too where it would install a
# qemu-user older than 8 (Debian 12's own, 7.2, takes about a minute to
# start 32-bit Wine, too slow for the tests, and is never installed here).
# qemu-user comes without the packages it recommends: qemu-user-binfmt
# would register every foreign architecture with binfmt_misc. Where apt-get
# update fails, or apt cannot install qemu-user from the suite, apt's own
# words are shown and nothing is installed. Each change is said with its
# undo, and a source added here is taken out again where nothing came from
# it. Exits 0 once apt has installed qemu-user from the suite, and 1,
# saying why, otherwise.
set -u
here=$(dirname "$0")
source "$here/wine/wine-env.sh"
[[ $# -eq 1 && -n $1 ]] || { echo "usage: install-qemu.sh CODENAME" >&2; exit 2; }
codename=$1
suite=$codename-backports
# What is asked of apt, first as a simulation, then to be done.
request=(--no-install-recommends -t "$suite" qemu-user)

note() { echo "note: $*" >&2; }

if qemu_entry_read && [ "$entry_interpreter" != "$QEMU_I386" ]; then
  note "binfmt_misc holds a qemu-i386 registration that is not set-up's" \
    "($entry_state, its interpreter ${entry_interpreter:-unknown}): it is left as it is," \
    "and set-up installs no qemu-user, which 32-bit programs would not reach through it." \
    "Once it is removed (echo -1 > $QEMU_ENTRY), make deps installs and registers qemu-user."
  exit 1
fi

eval "$(apt-config shell sources Dir::Etc::sourceparts/d)"
list=${sources:?apt names no folder of sources}
list=${list%/}/osedition-backports.sources
added=0
if [ ! -e "$list" ]; then
  # shellcheck disable=SC2016 # $(REPO_URI) is apt's field name, for apt-get
  uri=$(apt-get indextargets --format '$(REPO_URI)' 'Origin: Debian' \
          "Codename: $codename" 'Target-Of: deb' | head -n 1)
  if [ -z "$uri" ]; then
    note "apt has no source of Debian $codename, so set-up cannot tell where $suite is," \
      "and installs no qemu-user."
    exit 1
  fi
  keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  {
    echo "Types: deb"
    echo "URIs: $uri"
    echo "Suites: $suite"
    echo "Components: main"
    if [ -f "$keyring" ]; then echo "Signed-By: $keyring"; fi
  } > "$list" || exit 1
  added=1
fi

# apt_said TEXT: apt's errors and warnings in TEXT, or its last line where
# it gave none.
apt_said() {
  grep -a -E '^(E|W): ' <<< "$1" || tail -n 1 <<< "$1"
}

# take_back: apt as it was, where the source added here brought nothing.
take_back() {
  local said
  [ "$added" -eq 1 ] || return 0
  rm -f "$list"
  said=$(LC_ALL=C apt-get update -q 2>&1) ||
    note "the source $list is removed again, but apt-get update failed after that, so" \
      "apt still keeps the lists of $suite; apt-get update removes them. It said:"$'\n'"$(apt_said "$said")"
}

echo "Installing qemu-user from $suite, for fast 32-bit Wine..."
if ! updated=$(LC_ALL=C apt-get update -q 2>&1); then
  take_back
  note "apt-get update failed, so set-up installs no qemu-user. It said:"$'\n'"$(apt_said "$updated")"
  exit 1
fi
if ! simulated=$(LC_ALL=C apt-get -s install "${request[@]}" 2>&1); then
  take_back
  warned=$(grep -a -E '^W: ' <<< "$updated")
  note "apt cannot install qemu-user from $suite, so set-up installs none. It said:"$'\n'"$(apt_said "$simulated")${warned:+$'\n'"apt-get update had said:"$'\n'"$warned"}"
  exit 1
fi
others=$(awk '($1 == "Inst" || $1 == "Remv" || $1 == "Purg") && $2 != "qemu-user" { print $2 }' <<< "$simulated" |
           paste -sd' ')
if [ -n "$others" ]; then
  take_back
  note "installing qemu-user from $suite would also install, upgrade or remove" \
    "$others, so set-up installs nothing, and 32-bit Wine stays as it is." \
    "Where those changes suit this machine, add $suite to apt's sources and," \
    "as root, apt-get install -t $suite qemu-user."
  exit 1
fi
# The version apt would install, without its epoch (10.0.2+ds-2..., say):
# where the suite lacks qemu-user, the stable suite's would come instead.
coming=$(sed -n 's/^Inst qemu-user .*(\([^ ]*\) .*/\1/p' <<< "$simulated")
coming=${coming#*:}
if [ -n "$coming" ] && ! qemu_version_is_fast "$coming"; then
  take_back
  note "apt would install qemu-user $coming, older than 8, which takes about a minute to" \
    "start 32-bit Wine, so set-up installs nothing: $suite has no qemu-user 8 or newer."
  exit 1
fi
before=$(qemu_installed_version)
if ! DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${request[@]}"; then
  take_back
  note "apt-get could not install qemu-user from $suite."
  exit 1
fi
after=$(qemu_installed_version)
[ "$after" = "$before" ] ||
  echo "set-up: installed qemu-user (qemu $after) from $suite with apt-get, without the packages it recommends (undo: apt-get purge qemu-user; apt-get autoremove)"
[ "$added" -eq 0 ] ||
  echo "set-up: added the apt source $list for $suite (undo: rm $list; apt-get update)"

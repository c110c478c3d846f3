#!/bin/bash
# Installs qemu-user 8 or newer, for fast 32-bit Wine, from the backports
# suite of this Debian release, as root:
#   install-qemu.sh CODENAME
# The suite comes from the same place as the machine's own Debian packages
# (apt-get indextargets), so that a local mirror keeps working; its source
# goes where apt keeps its sources, and its default priority keeps every
# other package on the stable suite. Before anything is installed, apt is
# asked what it would change (apt-get -s): where it would install, upgrade
# or remove any package but qemu-user (where Debian 12's qemu-user-static
# is installed, say, it would upgrade that and install qemu-user-binfmt),
# nothing is installed, and those packages are named. qemu-user comes
# without the packages it recommends: qemu-user-binfmt would register every
# foreign architecture with binfmt_misc. Where the suite cannot be reached,
# the stable suite's qemu-user (qemu 7.2, about a minute a start) is
# installed, unless a qemu-user is there already. Each change is said with
# its undo, and a source added here is taken out again where nothing came
# from it. Exits 0 once apt has installed qemu-user from the suite, and 1,
# saying why, otherwise.
set -u
here=$(dirname "$0")
source "$here/wine/wine-env.sh"
[[ $# -eq 1 && -n $1 ]] || { echo "usage: install-qemu.sh CODENAME" >&2; exit 2; }
codename=$1
suite=$codename-backports

note() { echo "note: $*" >&2; }

# install_qemu [SUITE]: installs qemu-user with what it depends on, but not
# what it recommends, from SUITE when given, and says so with the undo.
install_qemu() {
  local before after
  before=$(qemu_installed_version)
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    ${1:+-t "$1"} qemu-user || return 1
  after=$(qemu_installed_version)
  [ "$after" = "$before" ] ||
    echo "set-up: installed qemu-user (qemu $after) with apt-get, without the packages it recommends (undo: apt-get purge qemu-user; apt-get autoremove)"
}

eval "$(apt-config shell sources Dir::Etc::sourceparts/d)"
list=${sources:?apt names no folder of sources}
list=${list%/}/osedition-backports.sources
# shellcheck disable=SC2016 # $(REPO_URI) is apt's field name, for apt-get
uri=$(apt-get indextargets --format '$(REPO_URI)' 'Origin: Debian' \
        "Codename: $codename" 'Target-Of: deb' | head -n 1)
added=0
if [ -n "$uri" ] && [ ! -e "$list" ]; then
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

# take_back: apt as it was, where the source added here brought nothing.
take_back() {
  [ "$added" -eq 1 ] || return 0
  rm -f "$list"
  apt-get update -q > /dev/null 2>&1 || true
}

echo "Installing qemu-user from $suite, for fast 32-bit Wine..."
if [ ! -e "$list" ] || ! apt-get update -q > /dev/null 2>&1; then
  take_back
  [ -n "$(qemu_installed_version)" ] || install_qemu || true
  note "$suite cannot be reached, so 32-bit Wine has no qemu-user 8 or newer;" \
    "make deps tries again next time."
  exit 1
fi
if ! simulated=$(LC_ALL=C apt-get -s install --no-install-recommends -t "$suite" qemu-user 2>&1); then
  take_back
  note "apt cannot install qemu-user from $suite: $(tail -n 1 <<< "$simulated")"
  exit 1
fi
others=$(awk '($1 == "Inst" || $1 == "Remv") && $2 != "qemu-user" { print $2 }' <<< "$simulated" |
           paste -sd' ')
if [ -n "$others" ]; then
  take_back
  note "installing qemu-user from $suite would also install, upgrade or remove" \
    "$others, so set-up installs nothing, and 32-bit Wine stays as it is." \
    "Where those changes suit this machine, add $suite to apt's sources and," \
    "as root, apt-get install -t $suite qemu-user."
  exit 1
fi
if ! install_qemu "$suite"; then
  take_back
  note "apt-get could not install qemu-user from $suite."
  exit 1
fi
[ "$added" -eq 0 ] ||
  echo "set-up: added the apt source $list for $suite (undo: rm $list; apt-get update)"

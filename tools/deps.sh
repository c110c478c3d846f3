#!/bin/bash
# Installs what tools/packages lists for each NEED ("all": every need but
# ci's), as root, with apt-get; a person's command names what is missing,
# in dpkg-checkbuilddeps's words, and stops. --list prints it alone, as
# one dependency list.
#   deps.sh [--list] NEED...
# Where this kernel cannot start 32-bit programs, root's wine need also
# brings qemu-user, and registers it for them with binfmt_misc.
set -eu
packages=$(dirname "$0")/packages
list=0
[ "${1:-}" != --list ] || { list=1; shift; }
needs=" $* "
[[ $needs != *" all "* ]] || needs=" $(awk -F ': +' '!/^#/ && $1 != "ci" { print $1 }' "$packages" | paste -sd' ' -) "
# Each package once, in the order first named.
wanted=$(awk -v needs="$needs" -F ': +' 'index(needs, " " $1 " ") { print $2 }' "$packages" |
           tr ',' '\n' | sed 's/^ *//; s/ *$//' | awk 'NF && !seen[$0]++' | paste -sd, - | sed 's/,/, /g')
[ -n "$wanted" ] || { echo "deps.sh: $packages lists none of:$needs" >&2; exit 2; }
[ "$list" -eq 0 ] || { echo "$wanted"; exit 0; }

unmet() {
  ! command -v dpkg-checkbuilddeps > /dev/null ||
    ! LC_ALL=C dpkg-checkbuilddeps -d "$wanted" /dev/null 2> /dev/null
}

if unmet; then
  if [ "$(id -u)" -ne 0 ]; then
    if command -v dpkg-checkbuilddeps > /dev/null; then
      LC_ALL=C dpkg-checkbuilddeps -d "$wanted" /dev/null || true
    else
      echo "deps.sh: dpkg-dev is not installed; it tells what else is missing" >&2
    fi
    echo "make: Debian packages are missing; run make deps as root, in a checkout of root's, then make again" >&2
    exit 1
  fi
  echo "Installing with apt-get: $wanted (a few minutes on a new machine)"
  if [[ $wanted == *:i386* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get satisfy -y -q "dpkg-dev, $wanted"
  ! unmet || { echo "deps.sh: apt-get ended, but dpkg does not hold every package installed" >&2; exit 1; }
fi

# 32-bit Wine starts, or nothing more is to be done.
[[ $needs == *" wine "* ]] || exit 0
! /usr/lib/wine/wine --version > /dev/null 2>&1 || exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "note: this kernel cannot start 32-bit programs, nor 32-bit Wine; make deps as root sets up qemu-user for them" >&2
  exit 0
fi
# Debian 12's own qemu takes a minute to start 32-bit Wine; its backports'
# is fast, and comes from where this machine takes Debian from.
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
from=()
if [ "$codename" = bookworm ]; then
  from=(-t bookworm-backports)
  # shellcheck disable=SC2016 # $(REPO_URI) is apt's own field
  if [ -z "$(apt-get indextargets --format '$(REPO_URI)' 'Codename: bookworm-backports')" ]; then
    mirror=$(apt-get indextargets --format '$(REPO_URI)' 'Origin: Debian' 'Codename: bookworm' | head -n 1)
    list=/etc/apt/sources.list.d/bookworm-backports.sources
    printf 'Types: deb\nURIs: %s\nSuites: bookworm-backports\nComponents: main\nSigned-By: %s\n' \
      "$mirror" /usr/share/keyrings/debian-archive-keyring.gpg > "$list"
    echo "set-up: added bookworm-backports to apt's sources, for qemu-user (undo: rm $list)"
    apt-get update -q
  fi
fi
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${from[@]}" qemu-user
# The registration that Debian's qemu-user gives for systemd-binfmt.
binfmt=/proc/sys/fs/binfmt_misc
[ -e "$binfmt/register" ] || mount -t binfmt_misc binfmt_misc "$binfmt"
grep -v '^#' /usr/share/qemu/binfmt.d/qemu-i386.conf > "$binfmt/register"
echo "set-up: registered qemu-i386 for 32-bit programs until the next restart (undo: echo -1 > $binfmt/qemu-i386)"

#!/bin/bash
# Installs with apt-get the Debian packages that a make command needs, as
# tools/packages lists them for each NEED:
#   ensure-packages.sh NEED...
# dpkg-checkbuilddeps says which are missing, in its own words, which
# LC_ALL=C keeps from being translated (it reads the database that
# DPKG_ADMINDIR names, when set, as dpkg does); when none is, nothing more
# is done. Installing needs root: without it the script stops, naming the
# missing packages and make deps. As root it installs them with apt-get
# satisfy, and says each change it made with its undo.
# Where the wine need is given and this kernel cannot start 32-bit x86
# programs, 32-bit Wine runs under qemu-i386 (see tools/wine/wine-env.sh).
# As root the script then installs qemu-user 8 or newer from
# bookworm-backports, added from the machine's own Debian source (the
# stable suite's qemu 7.2 takes about a minute a start, and is taken only
# when backports cannot be reached), without the packages it recommends,
# which would register every foreign architecture with binfmt_misc; then it
# registers qemu-i386 for 32-bit x86 programs alone. Without root, or where
# backports cannot be reached, it says what 32-bit Wine lacks and how to
# get it, and goes on: what needs no 32-bit Wine still runs.
set -eu
here=$(dirname "$0")
source "$here/wine/wine-env.sh"
[ $# -gt 0 ] || { echo "usage: ensure-packages.sh NEED..." >&2; exit 2; }

# Says that 32-bit Wine stays slow or cannot start, and what would mend it;
# what needs no 32-bit Wine goes on.
note() { echo "note: $*" >&2; }

wanted=$("$here/packages-of.sh" setup "$@") || exit 2
admindir=()
[ -z "${DPKG_ADMINDIR:-}" ] || admindir=(--admindir="$DPKG_ADMINDIR")

# unmet: prints the packages of wanted that dpkg does not hold installed,
# as dpkg-checkbuilddeps names them, or every one where dpkg-dev, which
# answers, is missing itself; nothing when all are there. Its words are
# read in the C locale, without colours.
unmet() {
  local said
  if ! command -v dpkg-checkbuilddeps > /dev/null; then
    echo "${wanted//,/}"
  elif ! said=$(LC_ALL=C DPKG_COLORS=never dpkg-checkbuilddeps "${admindir[@]}" \
                  -d "$wanted" /dev/null 2>&1); then
    local named
    named=$(sed -n 's/^dpkg-checkbuilddeps: error: Unmet build dependencies: //p' <<< "$said")
    [ -n "$named" ] || { echo "$said" >&2; return 1; }
    echo "$named"
  fi
}

missing=$(unmet) || exit 1
if [ -n "$missing" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing Debian packages: $missing; run make deps as root to install them" >&2
    exit 1
  fi
  echo "Installing $missing with apt-get (a few minutes on a new machine)..."
  if [[ $wanted == *:i386* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
    echo "set-up: added the architecture i386 to dpkg, for 32-bit Wine (undo: purge the :i386 packages, then dpkg --remove-architecture i386)"
  fi
  started=$SECONDS
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get satisfy -y -q "$wanted" || exit 1
  # apt-get may end well yet leave a package unpacked, not configured.
  still=$(unmet) || exit 1
  if [ -n "$still" ]; then
    echo "apt-get ended, but dpkg does not hold these installed: $still; dpkg --configure -a may finish what is half installed, then run make deps again" >&2
    exit 1
  fi
  echo "set-up: installed $missing with apt-get, with what they depend on and recommend, in $((SECONDS - started)) s (undo: apt-get purge $missing; apt-get autoremove)"
fi

[[ " $* " == *" wine "* ]] || exit 0
# Where the kernel starts 32-bit programs itself, qemu has no part to play.
if wine_i386_runs && [ -z "$(i386_qemu_version)" ]; then
  exit 0
fi
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
if [ "$(id -u)" -ne 0 ]; then
  case $(i386_pace) in
    fast) ;;
    slow) note "32-bit Wine runs here under qemu-i386 $(i386_qemu_version), about a minute a start;" \
            "qemu-user 8 or newer from $codename-backports is fast: run make deps as root" \
            "to install and register it." ;;
    *) wine_enable_i386 || note "32-bit Wine cannot start: $WINE_I386_REASON." ;;
  esac
  exit 0
fi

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

# qemu-user 8 or newer, from backports. The suite comes from the same place
# as the machine's own Debian packages, so a local mirror keeps working; its
# default priority keeps every other package on the stable suite. The
# source goes where apt keeps its sources.
if ! qemu_version_is_fast "$(qemu_installed_version)"; then
  eval "$(apt-config shell sources Dir::Etc::sourceparts/d)"
  backports_list=${sources:?}
  backports_list=${backports_list%/}/osedition-backports.sources
  uri=$(apt-get indextargets --format '$(REPO_URI)' 'Origin: Debian' \
          "Codename: $codename" 'Target-Of: deb' | head -n 1)
  added_list=0
  if [ -n "$uri" ] && [ ! -e "$backports_list" ]; then
    keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    {
      echo "Types: deb"
      echo "URIs: $uri"
      echo "Suites: $codename-backports"
      echo "Components: main"
      if [ -f "$keyring" ]; then echo "Signed-By: $keyring"; fi
    } > "$backports_list"
    added_list=1
  fi
  echo "Installing qemu-user from $codename-backports, for fast 32-bit Wine..."
  if [ -e "$backports_list" ] && apt-get update -q > /dev/null 2>&1 &&
     install_qemu "$codename-backports"; then
    [ "$added_list" -eq 0 ] ||
      echo "set-up: added the apt source $backports_list for $codename-backports (undo: rm $backports_list; apt-get update)"
    qemu_version_is_fast "$(qemu_installed_version)" ||
      note "qemu-user from $codename-backports is $(qemu_installed_version), older than 8."
  else
    # Unreachable: apt is left as it was, and the stable suite's qemu is
    # the slow fallback.
    if [ "$added_list" -eq 1 ]; then
      rm -f "$backports_list"
      apt-get update -q > /dev/null 2>&1 || true
    fi
    [ -n "$(qemu_installed_version)" ] || install_qemu || true
    note "$codename-backports cannot be reached, so 32-bit Wine has no qemu-user 8 or newer;" \
      "make deps tries again next time."
  fi
fi
if ! wine_enable_i386; then
  note "32-bit Wine cannot start: $WINE_I386_REASON."
elif [ "$(i386_pace)" = slow ]; then
  note "32-bit Wine runs under qemu-i386 $(i386_qemu_version), older than 8: about a minute a start."
fi

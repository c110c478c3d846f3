#!/bin/bash
# Installs with apt-get the Debian packages that a make command needs, as
# tools/packages lists them for each NEED:
#   ensure-packages.sh [--say-found] NEED...
# dpkg-checkbuilddeps says which are missing, in its own words, which
# LC_ALL=C keeps from being translated (it reads the database that
# DPKG_ADMINDIR names, when set, as dpkg does); when none is, nothing more
# is done, and with --say-found (make deps) that is said in one line.
# Installing needs root: without it the script stops, naming the
# missing packages and make deps. As root it installs them with apt-get
# satisfy, and says each change it made with its undo.
# Where the wine need is given and this kernel cannot start 32-bit x86
# programs, 32-bit Wine runs under qemu-i386 (see tools/wine/wine-env.sh).
# Where a qemu-i386 of 8 or newer starts it already, that one is used as it
# is. Otherwise, as root, the script has install-qemu.sh install qemu-user
# 8 or newer from bookworm-backports, where apt would change nothing else
# and no qemu-i386 registration of another's is in the way (the stable
# suite's qemu 7.2 takes about a minute a start, and is never installed);
# then it registers qemu-i386 for 32-bit x86 programs alone. Without root,
# or where no fast qemu could be installed, it says what 32-bit Wine lacks
# and how to get it, and goes on: what needs no 32-bit Wine still runs.
set -eu
here=$(dirname "$0")
source "$here/wine/wine-env.sh"
say_found=0
[ "${1:-}" != --say-found ] || { say_found=1; shift; }
[ $# -gt 0 ] || { echo "usage: ensure-packages.sh [--say-found] NEED..." >&2; exit 2; }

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
if [ -z "$missing" ] && [ "$say_found" -eq 1 ]; then
  needs=$(printf '%s, ' setup "$@")
  needs=${needs%, }
  echo "set-up: every package that tools/packages lists for ${needs%, *} and ${needs##*, } is installed"
elif [ -n "$missing" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing Debian packages: $missing; run make deps as root, in a checkout of root's as new as this one, to install them" >&2
    exit 1
  fi
  echo "Installing $missing with apt-get (a few minutes on a new machine)..."
  if [[ $wanted == *:i386* ]] && ! dpkg --print-foreign-architectures | grep -a -qx i386; then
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
# Where the kernel starts 32-bit programs itself, or a qemu-i386 of 8 or
# newer already does (through a registration of another's, say), there is
# nothing to do: it is used as it is.
pace=$(i386_pace)
case $pace in native | fast) exit 0 ;; esac
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
if [ "$(id -u)" -ne 0 ]; then
  case $pace in
    slow)
      if qemu_entry_read && [ "$entry_interpreter" != "$QEMU_I386" ]; then
        note "32-bit Wine runs here under qemu-i386 $(i386_qemu_version), about a minute a start," \
          "through a binfmt_misc registration that is not set-up's (its interpreter" \
          "${entry_interpreter:-unknown}), which make deps leaves as it is."
      else
        note "32-bit Wine runs here under qemu-i386 $(i386_qemu_version), about a minute a start;" \
          "qemu-user 8 or newer from $codename-backports is fast: run make deps as root" \
          "to install and register it."
      fi ;;
    *) wine_enable_i386 || note "32-bit Wine cannot start: $WINE_I386_REASON." ;;
  esac
  exit 0
fi

# As root: qemu-user 8 or newer where the installed one is older, or none
# is (install-qemu.sh changes qemu-user alone, or nothing), then registered.
if ! qemu_version_is_fast "$(qemu_installed_version)"; then
  "$here/install-qemu.sh" "$codename" ||
    note "32-bit Wine goes on with what is there."
fi
if ! wine_enable_i386; then
  note "32-bit Wine cannot start: $WINE_I386_REASON."
elif [ "$(i386_pace)" = slow ]; then
  note "32-bit Wine runs under qemu-i386 $(i386_qemu_version), older than 8: about a minute a start."
fi

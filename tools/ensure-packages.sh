#!/bin/bash
# Installs with apt-get the Debian packages that a make command needs, only
# those that are missing; quick when all are present:
#   ensure-packages.sh NEED...
# NEED says what the command does:
#   lint     clang-tidy and cppcheck over the product code
#   release  the release package: both Windows programs built and zipped
#   signing  Authenticode signatures on the release's programs
#   wine     the 32-bit program built and run under Wine (make run)
#   fuzz     the libFuzzer targets
#   test     all that make test, make bench and make deps do: every NEED
#            above, with GoogleTest, valgrind and the tools that read the
#            programs back
# A missing package needs root; without it the script stops, naming the
# packages and make deps.
# Where Wine is needed and this kernel cannot start 32-bit x86 programs,
# 32-bit Wine runs under qemu-i386 (see tools/wine/wine-env.sh). As root the
# script then installs qemu-user 8 or newer from bookworm-backports, added
# from the machine's own Debian source (the stable suite's qemu 7.2 takes
# about a minute a start, and is taken only when backports cannot be
# reached), without the packages it recommends, which would register every
# foreign architecture with binfmt_misc; then it registers qemu-i386 for
# 32-bit x86 programs alone. Each change to the machine is said, with how
# to undo it. Without root, or where backports cannot be reached, it says
# what 32-bit Wine lacks and how to get it, and goes on: what needs no
# 32-bit Wine still runs.
set -eu
source "$(dirname "$0")/wine/wine-env.sh"
backports_list=/etc/apt/sources.list.d/osedition-backports.sources

# The packages of each NEED; "test" takes them all.
packages_for() {
  case $1 in
    lint) echo cmake make g++ clang-tidy cppcheck ;;
    # The compilers of the win32 threading model, which the toolchain
    # files use, are what a release's BUILDINFO lists.
    release) echo cmake make git zip g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32 ;;
    signing) echo osslsigncode openssl ;;
    wine) echo cmake make g++-mingw-w64-i686-win32 wine wine64 wine32:i386 ;;
    fuzz) echo cmake make g++ clang libgtest-dev ;;
    test)
      local need
      for need in lint release signing wine fuzz; do packages_for "$need"; done
      echo libgtest-dev valgrind icoutils unzip libxml2-utils
      ;;
    *) echo "ensure-packages.sh: unknown need '$1'" >&2; return 1 ;;
  esac
}

installed() {
  [ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" = installed ]
}

# install PACKAGE...: installs the packages, with what they depend on and
# recommend, and says how to undo it.
install() {
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$@" || return 1
  echo "set-up: installed $* with apt-get (undo: apt-get purge $*; apt-get autoremove)"
}

# install_alone [SUITE] PACKAGE: installs the package with what it depends
# on, but not what it recommends, from SUITE when given, and says how to
# undo it.
install_alone() {
  local from=() before after
  if [ $# -eq 2 ]; then from=(-t "$1"); shift; fi
  before=$(dpkg-query -W -f='${db:Status-Status} ${Version}' "$1" 2>/dev/null)
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    "${from[@]}" "$1" || return 1
  after=$(dpkg-query -W -f='${db:Status-Status} ${Version}' "$1" 2>/dev/null)
  [ "$after" = "$before" ] ||
    echo "set-up: installed $1 ${after#installed } with apt-get, without the packages it recommends (undo: apt-get purge $1; apt-get autoremove)"
}

# Says that 32-bit Wine stays slow or cannot start, and what would mend it;
# what needs no 32-bit Wine goes on.
note() { echo "note: $*" >&2; }

wanted=()
needs_wine=0
for need in "$@"; do
  list=$(packages_for "$need")
  read -ra words <<< "$list"
  wanted+=("${words[@]}")
  case $need in wine | test) needs_wine=1 ;; esac
done
# One question to dpkg for them all: those it does not list as installed
# are missing.
mapfile -t wanted < <(printf '%s\n' "${wanted[@]}" | sort -u)
present=$(dpkg-query -W -f='${db:Status-Status} ${binary:Package}\n' "${wanted[@]}" 2>/dev/null |
            awk '$1 == "installed" { print $2 }')
architecture=$(dpkg --print-architecture)
missing=()
for package in "${wanted[@]}"; do
  # dpkg names a package of another architecture with it (wine32:i386),
  # and some of the machine's own with it too (libgtest-dev:amd64).
  grep -qxF -e "$package" -e "$package:$architecture" <<< "$present" ||
    missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]}; run make deps as root to install them" >&2
    exit 1
  fi
  echo "Installing ${missing[*]} with apt-get (a few minutes on a new machine)..."
  if [[ " ${missing[*]}" == *:i386* ]] &&
     ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
    echo "set-up: added the architecture i386 to dpkg, for 32-bit Wine (undo: purge the :i386 packages, then dpkg --remove-architecture i386)"
  fi
  apt-get update -q
  install "${missing[@]}"
fi

[ "$needs_wine" -eq 1 ] || exit 0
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
    *) wine_enable_i386 || note "32-bit Wine cannot start: $WINE_I386_REASON." \
         "Until then the 32-bit Wine tests are skipped." ;;
  esac
  exit 0
fi

# qemu-user 8 or newer, from backports. The suite comes from the same place
# as the machine's own Debian packages, so a local mirror keeps working; its
# default priority keeps every other package on the stable suite.
if ! qemu_version_is_fast "$(qemu_installed_version)"; then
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
  if [ -e "$backports_list" ] && apt-get update -q >/dev/null 2>&1 &&
     install_alone "$codename-backports" qemu-user; then
    [ "$added_list" -eq 0 ] ||
      echo "set-up: added the apt source $backports_list for $codename-backports (undo: rm $backports_list; apt-get update)"
    qemu_version_is_fast "$(qemu_installed_version)" ||
      note "qemu-user from $codename-backports is $(qemu_installed_version), older than 8."
  else
    # Unreachable: apt is left as it was, and the stable suite's qemu is
    # the slow fallback.
    if [ "$added_list" -eq 1 ]; then
      rm -f "$backports_list"
      apt-get update -q >/dev/null 2>&1 || true
    fi
    installed qemu-user || install_alone qemu-user || true
    note "$codename-backports cannot be reached, so 32-bit Wine has no qemu-user 8 or newer;" \
      "make deps tries again next time."
  fi
fi
if ! wine_enable_i386; then
  note "32-bit Wine cannot start: $WINE_I386_REASON. Until then the 32-bit Wine tests are skipped."
elif [ "$(i386_pace)" = slow ]; then
  note "32-bit Wine runs under qemu-i386 $(i386_qemu_version), older than 8: about a minute a start."
fi

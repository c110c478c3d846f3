#!/bin/bash
# Installs with apt-get the Debian packages the builds and tests need, only
# when one is missing; quick when all are present. A missing package needs
# root, and without it the script fails, naming the packages.
# Where this kernel cannot start 32-bit x86 programs, 32-bit Wine runs under
# qemu-i386, and the qemu of Debian 12 takes about a minute a start: qemu 8
# or newer is then taken from the bookworm-backports suite, added from the
# machine's own configured Debian source. When fast 32-bit Wine cannot be
# had (not root, or the suite cannot be reached), the script says what is
# missing and how to get it, and goes on: building, linting and releasing
# need no Wine.
# OSEDITION_MAKE_RUN and OSEDITION_SETUP_MEMO, set by the Makefile for one
# make run and the make calls its tests start, make that be said, and an
# unreachable suite be tried, once per run.
set -eu
source "$(dirname "$0")/wine/wine-env.sh"
packages=(
  cmake make g++ libgtest-dev
  g++-mingw-w64-i686 g++-mingw-w64-x86-64
  wine wine64 wine32:i386
  clang clang-tidy cppcheck valgrind
  osslsigncode openssl icoutils zip unzip
)
backports_list=/etc/apt/sources.list.d/osedition-backports.sources
run=${OSEDITION_MAKE_RUN:-}
memo=${OSEDITION_SETUP_MEMO:-}

installed() {
  [ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" = installed ]
}

install() {
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$@"
}

# True when an earlier call in this make run has already said why 32-bit
# Wine stays slow or cannot start.
settled_in_this_run() {
  [ -n "$run" ] && [ -n "$memo" ] && [ "$(cat "$memo" 2>/dev/null)" = "$run" ]
}

# Says that 32-bit Wine stays slow or cannot start, and what would mend it,
# notes for the rest of the make run that this is settled, and ends the
# script successfully.
go_on_without_fast_i386() {
  echo "note: $*" >&2
  if [ -n "$run" ] && [ -n "$memo" ]; then
    mkdir -p "$(dirname "$memo")"
    echo "$run" > "$memo"
  fi
  exit 0
}

missing=()
for package in "${packages[@]}"; do
  installed "$package" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]}; run make deps as root to install them" >&2
    exit 1
  fi
  echo "Installing ${missing[*]} with apt-get (a few minutes on a new machine)..."
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  apt-get update -q
  install "${missing[@]}"
fi

# Where 32-bit programs start natively, qemu has no part to play.
i386_needs_qemu || exit 0
settled_in_this_run && exit 0
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
if [ "$(id -u)" -ne 0 ]; then
  if ! qemu_is_fast; then
    qemu=$(qemu_installed_version)
    go_on_without_fast_i386 "32-bit Wine needs qemu-user-static 8 or newer from" \
      "$codename-backports (installed: ${qemu:-none}); run make deps as root to install it." \
      "Until then 32-bit Windows programs start in about a minute, or not at all."
  fi
  if ! i386_registered_with_qemu; then
    go_on_without_fast_i386 "32-bit Wine needs qemu-i386 registered with binfmt_misc, which needs" \
      "root; a make test as root registers it. Until then the 32-bit Wine tests are skipped."
  fi
  exit 0
fi
qemu_is_fast && exit 0

# The suite comes from the same place as the machine's own Debian packages,
# so a local mirror keeps working. Its default priority keeps every other
# package on the stable suite; only qemu-user-static is asked of it.
uri=$(apt-get indextargets --format '$(REPO_URI)' 'Origin: Debian' \
        "Codename: $codename" 'Target-Of: deb' | head -n 1)
if [ -n "$uri" ]; then
  keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  {
    echo "Types: deb"
    echo "URIs: $uri"
    echo "Suites: $codename-backports"
    echo "Components: main"
    if [ -f "$keyring" ]; then echo "Signed-By: $keyring"; fi
  } > "$backports_list"
  echo "Installing qemu-user-static from $codename-backports, for fast 32-bit Wine..."
  if apt-get update -q >/dev/null 2>&1 &&
     install -t "$codename-backports" qemu-user-static && qemu_is_fast; then
    exit 0
  fi
  # Unreachable: leave apt as it was.
  rm -f "$backports_list"
  apt-get update -q >/dev/null 2>&1 || true
fi
# The slow path: Debian 12's qemu, if it can be had. The tests say what it
# costs.
installed qemu-user-static || install qemu-user-static || true
qemu=$(qemu_installed_version)
if [ -n "$qemu" ]; then
  slow="stays on qemu $qemu, about a minute a start"
else
  slow="cannot start: no qemu-user-static could be installed"
fi
go_on_without_fast_i386 "$codename-backports cannot be reached: 32-bit Wine $slow;" \
  "make deps tries again in the next make run."

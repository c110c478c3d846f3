#!/bin/bash
# Installs with apt-get the Debian packages the builds and tests need,
# only when one is missing; quick when all are present.
# Where this kernel cannot start 32-bit x86 programs, 32-bit Wine runs under
# qemu-i386, and the qemu of Debian 12 takes about a minute a start: qemu 8
# or newer is then taken from the bookworm-backports suite, added from the
# machine's own configured Debian source. When that suite cannot be reached,
# Debian 12's qemu stays, and the tests say so.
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

installed() {
  [ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" = installed ]
}

need_root() {
  [ "$(id -u)" -eq 0 ] && return 0
  echo "missing packages: $*; run as root to install them" >&2
  exit 1
}

install() {
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$@"
}

missing=()
for package in "${packages[@]}"; do
  installed "$package" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  need_root "${missing[@]}"
  echo "Installing ${missing[*]} with apt-get (a few minutes on a new machine)..."
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  apt-get update -q
  install "${missing[@]}"
fi

# Where 32-bit programs start natively, qemu has no part to play.
i386_needs_qemu || exit 0
qemu_is_fast && exit 0
need_root "qemu-user-static (8 or newer)"

# The suite comes from the same place as the machine's own Debian packages,
# so a local mirror keeps working. Its default priority keeps every other
# package on the stable suite; only qemu-user-static is asked of it.
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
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
# The slow path: Debian 12's qemu. The tests say what it costs.
installed qemu-user-static || install qemu-user-static
echo "$codename-backports cannot be reached: 32-bit Wine stays on qemu $(qemu_installed_version), about a minute a start"

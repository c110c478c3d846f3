# Shared by the scripts that run Windows programs under Wine: finding the
# loaders, letting this machine start 32-bit programs, and creating a Wine
# prefix once. Source it; it defines functions and sets Wine's and qemu's
# environment, and changes nothing else by itself.

WINE64_LOADER=/usr/lib/wine/wine64
WINE32_LOADER=/usr/lib/wine/wine
BINFMT_DIR=/proc/sys/fs/binfmt_misc
export WINEDEBUG=-all
# No Mono or Gecko installer prompts; the tests need neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
QEMU_I386=/usr/bin/qemu-i386-static
QEMU_ENTRY=$BINFMT_DIR/qemu-i386

# What Wine, qemu and these scripts themselves write to stderr, as opposed to
# the Windows program they run: a regular expression for grep -E matching
# "[wine] ..." from here, Wine's "wine: ..." notices and its debug channels
# ("0024:fixme:...").
WINE_OWN_STDERR='^(\[wine\] |wine: |([0-9a-f]{4}:)?(fixme|err|warn|trace):|qemu-i386: )'

# Prints a line to stderr, where ctest and make show it.
wine_say() { echo "[wine] $*" >&2; }

# True when this machine can start the 32-bit Wine loader.
wine_i386_runs() {
  "$WINE32_LOADER" --version >/dev/null 2>&1
}

# Prints the version of the installed qemu-i386-static (10.0.2, say), or
# nothing when there is none.
qemu_installed_version() {
  "$QEMU_I386" --version 2>/dev/null | awk 'NR == 1 { print $3 }'
}

# True when the installed qemu-i386-static is 8 or newer. Older ones ignore
# Wine's address-space reservations, so Wine probes its way down through
# tens of thousands of mappings and a 32-bit start takes about a minute.
qemu_is_fast() {
  local version
  version=$(qemu_installed_version)
  [ -n "$version" ] && [ "${version%%.*}" -ge 8 ]
}

# True when binfmt_misc hands 32-bit x86 programs to qemu.
i386_registered_with_qemu() {
  grep -qs '^enabled' "$QEMU_ENTRY"
}

# Prints the version of the qemu that the registration runs. With the F
# flag the kernel keeps the binary it opened at registration, so after an
# upgrade it goes on running the old one.
qemu_registered_version() {
  QEMU_VERSION=1 "$WINE32_LOADER" 2>/dev/null | awk 'NR == 1 { print $3 }'
}

# True when this kernel cannot start 32-bit x86 programs itself, so that
# they run under qemu or not at all.
i386_needs_qemu() {
  i386_registered_with_qemu || ! wine_i386_runs
}

# Prints how 32-bit Wine starts here: native, fast (qemu 8 or newer), slow
# (an older qemu) or none (no qemu-i386-static to run it).
i386_pace() {
  if ! i386_needs_qemu; then
    echo native
  elif qemu_is_fast; then
    echo fast
  elif [ -n "$(qemu_installed_version)" ]; then
    echo slow
  else
    echo none
  fi
}

# Under qemu-i386 older than 8, 32-bit Wine needs the whole 32-bit address
# space reserved for its guest, or it cannot map the shared user data page.
# qemu 8 and later (10.0.2 measured) start it without, and native 32-bit Wine
# ignores the variable.
if ! qemu_is_fast; then
  export QEMU_RESERVED_VA=0xffff0000
fi

# Registers the installed qemu-i386-static for 32-bit x86 programs with
# binfmt_misc, in place of any earlier registration.
qemu_register() {
  [ -e "$BINFMT_DIR/register" ] || mount -t binfmt_misc binfmt_misc "$BINFMT_DIR" 2>/dev/null
  if [ -e "$QEMU_ENTRY" ]; then echo -1 > "$QEMU_ENTRY"; fi
  # i386 ELF executables and shared objects; F opens the interpreter now,
  # so it works inside any mount namespace later.
  printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:'"$QEMU_I386"':F' \
    > "$BINFMT_DIR/register" 2>/dev/null
}

# Makes 32-bit Wine startable: natively where the kernel can, otherwise by
# registering qemu-i386-static with binfmt_misc, which needs root, or by
# registering it again when the registration runs an older binary than the
# one installed. On failure, sets WINE_I386_REASON and returns 1.
wine_enable_i386() {
  if i386_registered_with_qemu; then
    [ "$(qemu_registered_version)" = "$(qemu_installed_version)" ] && wine_i386_runs && return 0
  elif wine_i386_runs; then
    return 0
  fi
  if [ ! -x "$WINE32_LOADER" ]; then
    WINE_I386_REASON="32-bit Wine ($WINE32_LOADER) is not installed"
    return 1
  fi
  if [ ! -x "$QEMU_I386" ]; then
    WINE_I386_REASON="this kernel cannot start 32-bit x86 programs and qemu-i386-static is not installed"
    return 1
  fi
  if [ "$(id -u)" -ne 0 ]; then
    # A registration of another qemu still runs them.
    wine_i386_runs && return 0
    WINE_I386_REASON="this kernel cannot start 32-bit x86 programs and registering qemu-i386 with binfmt_misc needs root"
    return 1
  fi
  wine_say "registering qemu-i386-static $(qemu_installed_version) with binfmt_misc for 32-bit x86 programs"
  qemu_register
  if ! wine_i386_runs; then
    WINE_I386_REASON="32-bit Wine does not start even with qemu-i386-static registered"
    return 1
  fi
}

# Makes $WINEPREFIX a Wine prefix of this Wine unless it is one already; one
# caller at a time makes it (the folder itself is the lock), the others wait.
# Only a folder that is empty or carries our marker is ever used: any other
# folder may hold someone's own Windows programs and settings, so the run
# stops and names it. Ours is emptied and made again when another Wine made
# it; the marker is written first, so that a creation cut short is ours too.
wine_prefix_ensure() {
  local marker="$WINEPREFIX/.osedition-prefix"
  local wine_version
  wine_version=$("$WINE64_LOADER" --version 2>/dev/null)
  if [ -e "$WINEPREFIX" ] && [ ! -d "$WINEPREFIX" ]; then
    wine_say "$WINEPREFIX is not a folder; name a new or empty folder for the Wine prefix"
    return 1
  fi
  mkdir -p "$WINEPREFIX" || return 1
  (
    flock 9
    if [ -f "$marker" ] && [ "$(cat "$marker")" = "$wine_version" ]; then
      exit 0
    fi
    if [ ! -f "$marker" ] && [ -n "$(ls -A "$WINEPREFIX")" ]; then
      wine_say "$WINEPREFIX is not empty and was not made by osedition's tests (no .osedition-prefix in it): it is left as it is. Name a new or empty folder with --prefix, or remove this one yourself if nothing in it is needed"
      exit 1
    fi
    local with32="64-bit only"
    # A prefix made while 32-bit Wine can start gets the WoW64 half too.
    wine_enable_i386 2>/dev/null && with32="with its 32-bit half, under emulation if need be"
    wine_say "creating the Wine prefix $WINEPREFIX ($with32): once, about 20 s, or a few minutes where 32-bit Wine is slow"
    echo creating > "$marker"
    find "$WINEPREFIX" -mindepth 1 -maxdepth 1 ! -name .osedition-prefix -exec rm -rf {} +
    local started=$SECONDS
    "$WINE64_LOADER" wineboot --init >/dev/null 2>&1
    "$(dirname "$WINE64_LOADER")/wineserver" -w
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      wine_say "wineboot did not create the prefix"
      exit 1
    fi
    echo "$wine_version" > "$marker"
    wine_say "Wine prefix ready after $((SECONDS - started)) s"
  ) 9< "$WINEPREFIX"
}

# Prints 32 or 64: the width of the Windows program in file $1, from its
# optional header's magic (0x10b PE32, 0x20b PE32+).
pe_bits() {
  local pe_offset magic
  pe_offset=$(od -An -t u4 -j 60 -N 4 "$1" | tr -d ' ')
  magic=$(od -An -t x2 -j $((pe_offset + 24)) -N 2 "$1" | tr -d ' ')
  if [ "$magic" = 020b ]; then echo 64; else echo 32; fi
}

# shellcheck shell=bash
# Shared by the scripts that run Windows programs under Wine: finding the
# loaders, letting this machine start 32-bit programs, and creating a Wine
# prefix once. Source it; it defines functions and sets Wine's and qemu's
# environment, and changes nothing else by itself.

WINE64_LOADER=/usr/lib/wine/wine64
WINE32_LOADER=/usr/lib/wine/wine
# Wine's own messages are off, but for the one that says a Windows version
# name is not one Wine knows: Wine then answers as its default version, and
# the tests must tell that from the version they asked for; and for the
# errors of its memory set-up, which say when a program could not start at
# all (see wine_start).
export WINEDEBUG=-all,err+ver,err+virtual
# No Mono or Gecko installer prompts; the tests need neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
# The user-mode emulator of Debian's qemu-user; where the kernel cannot start
# 32-bit x86 programs, binfmt_misc hands them to it. OSEDITION_BINFMT_DIR
# names another folder in its place, for the tests of the rule below.
QEMU_I386=/usr/bin/qemu-i386
BINFMT_DIR=${OSEDITION_BINFMT_DIR:-/proc/sys/fs/binfmt_misc}
QEMU_ENTRY=$BINFMT_DIR/qemu-i386

# What Wine and these scripts themselves may write to stderr as a program
# runs, as opposed to the program: a regular expression for grep -E matching
# the lines of the channels that WINEDEBUG turns on ("0024:err:ver:...",
# read from WINEDEBUG itself), and the line that says a program is started
# once more (see wine_start). Any other line is the program's, and so are
# Wine's look-alikes ("wine: ...", "fixme:...", "qemu-i386: ..."): in the
# runs of the tests, Wine's loader says nothing else as a program starts,
# but for the line of a start it could not make, which is of the virtual
# channel.
wine_channels=""
IFS=, read -ra wine_debug_settings <<< "$WINEDEBUG"
for wine_debug_setting in "${wine_debug_settings[@]}"; do
  [[ $wine_debug_setting =~ ^([a-z]+)\+([a-z0-9_]+)$ ]] &&
    wine_channels+="${wine_channels:+|}${BASH_REMATCH[1]}:${BASH_REMATCH[2]}"
done
WINE_OWN_STDERR="^(([0-9a-f]{4,}:)?($wine_channels):|\\[wine\\] Wine could not start .+: it failed to map the shared user data; starting it once more\$)"
unset wine_channels wine_debug_settings wine_debug_setting

# wine_use_prefix DIR: Wine works in the prefix DIR, and keeps its menu
# entries and file associations there too (winemenubuilder writes them
# where XDG_DATA_HOME and XDG_CONFIG_HOME say, the person's home folder by
# default). Turning the menu builder off instead makes the Wine server stop
# after every other program, a second more for each start.
wine_use_prefix() {
  export WINEPREFIX=$1
  export XDG_DATA_HOME=$1/xdg-data XDG_CONFIG_HOME=$1/xdg-config
}

# Starts a Wine server for $WINEPREFIX, unless one runs, that stays 30 s
# after the last program ends: one that a program starts stops after 3 s,
# and starting it again takes more than a second, so a series of runs
# would start it again and again. Neither the server nor the services that
# the first program starts (which hold on to that program's output until
# the server stops) keep any of the caller's files open, so that nothing
# that reads the caller's output waits for them: the first program is a
# command that does nothing, with no output.
wine_server_start() {
  (
    for fd in /proc/self/fd/*; do
      fd=${fd##*/}
      [[ $fd =~ ^[0-9]+$ ]] && [ "$fd" -gt 2 ] && eval "exec $fd>&-"
    done
    exec < /dev/null > /dev/null 2>&1
    "$(dirname "$WINE64_LOADER")/wineserver" -p30 || exit 0
    "$WINE64_LOADER" cmd /c exit
  ) || true
}

# Prints a line to stderr, where ctest and make show it.
wine_say() { echo "[wine] $*" >&2; }

# wine_start LOADER PROGRAM [ARGUMENT...]: runs PROGRAM with Wine's LOADER,
# with the caller's stdin and stdout, its stderr passed on as it comes, and
# returns its exit status.
# Once in some thousand starts on a machine, Wine cannot start a program
# at all: its loader says it failed to map the shared user data (status
# c0000018: another mapping holds the address), says nothing else of its
# own, and exits 1; the program never ran. Such a start is made once more.
# tee keeps a copy of stderr in a file in the prefix, read after the run.
wine_start() {
  local said status attempt
  said=$(mktemp --tmpdir="$WINEPREFIX" start.XXXXXX) || return 1
  for attempt in 1 2; do
    { "$@" 2>&1 1>&3 3>&- | tee "$said" >&2; } 3>&1
    status=${PIPESTATUS[0]}
    { [ "$status" -eq 1 ] && [ "$attempt" -eq 1 ] &&
        grep -a -qE '^([0-9a-f]{4}:)?err:virtual:[a-z_]+ wine: failed to map the shared user data' "$said" &&
        ! grep -a -qvE "$WINE_OWN_STDERR" "$said"; } || break
    wine_say "Wine could not start ${2##*/}: it failed to map the shared user data; starting it once more"
  done
  rm -f "$said"
  return "$status"
}

# True when this machine can start the 32-bit Wine loader.
wine_i386_runs() {
  i386_prepare
  "$WINE32_LOADER" --version < /dev/null > /dev/null 2>&1
}

# Prints the version of the installed qemu-i386 (10.0.2, say), or nothing
# when there is none.
qemu_installed_version() {
  "$QEMU_I386" --version 2>/dev/null | sed -n '1s/^qemu-i386 version \([0-9][0-9.]*\).*/\1/p'
}

# Prints the version of the qemu that starts 32-bit x86 programs here, or
# nothing where the kernel starts them itself or nothing does. With the F
# flag the kernel keeps the binary it opened at registration, so after an
# upgrade this is the old one until it is registered again.
i386_qemu_version() {
  QEMU_VERSION=1 "$WINE32_LOADER" < /dev/null 2> /dev/null | sed -n '1s/^qemu-i386 version \([0-9][0-9.]*\).*/\1/p'
}

# True when version $1 is 8 or newer. Older ones ignore Wine's address-space
# reservations, so Wine probes its way down through tens of thousands of
# mappings and a 32-bit start takes about a minute.
qemu_version_is_fast() {
  [ -n "$1" ] && [ "${1%%.*}" -ge 8 ]
}

# True when version $1 is older than version $2; false when either is
# unknown.
version_older() {
  [ -n "$1" ] && [ -n "$2" ] && [ "$1" != "$2" ] &&
    [ "$(printf '%s\n%s\n' "$1" "$2" | sort -V | head -n 1)" = "$1" ]
}

# Prints how 32-bit Wine starts here: native, fast (under qemu 8 or newer),
# slow (under an older qemu) or none (it cannot start).
i386_pace() {
  local version
  if ! wine_i386_runs; then
    echo none
    return
  fi
  version=$(i386_qemu_version)
  if [ -z "$version" ]; then
    echo native
  elif qemu_version_is_fast "$version"; then
    echo fast
  else
    echo slow
  fi
}

# Prepares the environment of 32-bit Wine, once: under qemu-i386 older than
# 8, it needs the whole 32-bit address space reserved for its guest, or it
# cannot map the shared user data page. qemu 8 and later (10.0.2 measured)
# start it without, and native 32-bit Wine ignores the variable.
i386_prepare() {
  [ -n "${i386_prepared:-}" ] && return 0
  i386_prepared=1
  qemu_version_is_fast "$(qemu_installed_version)" || export QEMU_RESERVED_VA=0xffff0000
}

# Sets entry_state (enabled or disabled) and entry_interpreter from the
# qemu-i386 registration of binfmt_misc; returns 1 when there is none.
# Read with the shell alone: the runner asks before every 32-bit run.
qemu_entry_read() {
  local line
  entry_state="" entry_interpreter=""
  [ -r "$QEMU_ENTRY" ] || return 1
  { read -r entry_state
    while read -r line; do
      [[ $line == "interpreter "* ]] && entry_interpreter=${line#interpreter }
    done
  } < "$QEMU_ENTRY"
  return 0
}

# True when binfmt_misc hands 32-bit x86 programs to the installed
# qemu-i386, through a registration of the project's own kind.
i386_registered_by_us() {
  qemu_entry_read && [ "$entry_state" = enabled ] && [ "$entry_interpreter" = "$QEMU_I386" ]
}

# True when this process may change the kernel's registrations.
may_register() { [ "$(id -u)" -eq 0 ]; }

# qemu_register [WHY]: registers the installed qemu-i386 with binfmt_misc
# for 32-bit x86 programs, after removing the project's own earlier
# registration when WHY, the reason to replace it, is given, and says on
# stderr what it changed, and why, and how to undo it.
qemu_register() {
  local why=${1:-}
  if [ ! -e "$BINFMT_DIR/register" ]; then
    mount -t binfmt_misc binfmt_misc "$BINFMT_DIR" 2>/dev/null || return 1
    wine_say "set-up: mounted binfmt_misc on $BINFMT_DIR (undo: umount $BINFMT_DIR)"
  fi
  if [ -n "$why" ]; then
    echo -1 > "$QEMU_ENTRY" || return 1
  fi
  # i386 ELF executables and shared objects; F opens the interpreter now,
  # so it works inside any mount namespace later.
  printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:'"$QEMU_I386"':F' \
    > "$BINFMT_DIR/register" 2>/dev/null || return 1
  wine_say "set-up: ${why:+removed the qemu-i386 registration of binfmt_misc ($why), and }registered $QEMU_I386 (qemu $(qemu_installed_version)) with binfmt_misc as qemu-i386, for 32-bit x86 programs (undo: echo -1 > $QEMU_ENTRY)"
}

# Makes 32-bit Wine startable, changing the kernel's registrations only
# where they are the project's own kind: a qemu-i386 entry whose interpreter
# is $QEMU_I386. Such an entry is replaced when it runs an older qemu than
# the installed one (after an upgrade) or does not start 32-bit Wine; where
# there is none and 32-bit programs cannot start, the installed qemu is
# registered. Registering needs root. Any other entry is left as it is, and
# used when 32-bit Wine starts with it. On failure, sets WINE_I386_REASON
# and returns 1.
wine_enable_i386() {
  local why="" old_version
  if [ ! -x "$WINE32_LOADER" ]; then
    WINE_I386_REASON="32-bit Wine ($WINE32_LOADER) is not installed"
    return 1
  fi
  if qemu_entry_read; then
    if [ "$entry_interpreter" != "$QEMU_I386" ]; then
      wine_i386_runs && return 0
      WINE_I386_REASON="32-bit Wine does not start with the qemu-i386 registration of binfmt_misc, which is not this project's (its interpreter is ${entry_interpreter:-unknown}, not $QEMU_I386), so it is left as it is"
      return 1
    fi
    if [ "$entry_state" != enabled ]; then
      wine_i386_runs && return 0
      WINE_I386_REASON="the qemu-i386 registration of binfmt_misc is disabled, and is left so (echo 1 > $QEMU_ENTRY enables it)"
      return 1
    fi
    if wine_i386_runs; then
      old_version=$(i386_qemu_version)
      version_older "$old_version" "$(qemu_installed_version)" || return 0
      why="it runs qemu $old_version, older than the installed $(qemu_installed_version)"
    else
      why="32-bit Wine does not start with it"
    fi
  elif wine_i386_runs; then
    return 0
  fi
  if [ ! -x "$QEMU_I386" ]; then
    WINE_I386_REASON="this kernel cannot start 32-bit x86 programs and qemu-user ($QEMU_I386) is not installed; run make deps as root to install it"
    return 1
  fi
  if ! may_register; then
    WINE_I386_REASON="this kernel cannot start 32-bit x86 programs, and registering qemu-i386 with binfmt_misc${why:+ again ($why)} needs root; run make deps as root to register it"
    return 1
  fi
  if ! qemu_register "$why"; then
    WINE_I386_REASON="cannot register qemu-i386 with binfmt_misc in $BINFMT_DIR"
    return 1
  fi
  if ! wine_i386_runs; then
    # shellcheck disable=SC2034 # read by the scripts that source this file
    WINE_I386_REASON="32-bit Wine does not start even with qemu-i386 registered"
    return 1
  fi
}

# prefix_marker_read MARKER: sets made_by (the Wine version) and half ("32-bit
# half: yes" or "no") from a prefix's marker; both are empty without one.
prefix_marker_read() {
  made_by="" half=""
  { read -r made_by && read -r half; } 2>/dev/null < "$1"
}

# True when $WINEPREFIX is a complete Wine prefix of this Wine, which
# wine_prefix_ensure leaves as it is: with its 32-bit half, or without it
# where 32-bit Wine does not start.
wine_prefix_made() {
  local made_by half
  prefix_marker_read "$WINEPREFIX/.osedition-prefix"
  [ "$made_by" = "$("$WINE64_LOADER" --version < /dev/null 2> /dev/null)" ] &&
    { [ "$half" = "32-bit half: yes" ] || ! wine_i386_runs; }
}

# Makes $WINEPREFIX a Wine prefix of this Wine unless it is one already; one
# caller at a time makes it (the folder itself is the lock, on descriptor 8:
# 9 is make's lock of the checkout, which wineboot and the Wine server it
# starts keep until the prefix is made), the others wait.
# Only a folder that is empty or carries our marker is ever used: any other
# folder may hold someone's own Windows programs and settings, so the run
# stops and names it. Ours is emptied and made again when another Wine made
# it, or when it was made without its 32-bit half (32-bit Wine could not
# start then) and 32-bit Wine starts now. The marker is written first, so
# that a creation cut short is ours too; once the prefix is complete it
# holds the Wine version and "32-bit half: yes" or "no".
wine_prefix_ensure() {
  local marker="$WINEPREFIX/.osedition-prefix"
  local wine_version made_by half
  wine_version=$("$WINE64_LOADER" --version < /dev/null 2> /dev/null)
  # A complete prefix of this Wine with its 32-bit half needs no lock.
  prefix_marker_read "$marker"
  [ "$made_by" = "$wine_version" ] && [ "$half" = "32-bit half: yes" ] && return 0
  if [ -e "$WINEPREFIX" ] && [ ! -d "$WINEPREFIX" ]; then
    wine_say "$WINEPREFIX is not a folder; name a new or empty folder for the Wine prefix"
    return 1
  fi
  mkdir -p "$WINEPREFIX" || return 1
  # shellcheck disable=SC2094 # the folder is opened on 8 to be locked, not read
  (
    flock 8
    # Another caller may have made it while this one waited.
    prefix_marker_read "$marker"
    if [ "$made_by" = "$wine_version" ]; then
      [ "$half" = "32-bit half: yes" ] && exit 0
      wine_enable_i386 || exit 0
      wine_say "the Wine prefix $WINEPREFIX was made without its 32-bit half, and 32-bit Wine starts now: making it again"
    elif [ ! -f "$marker" ] && [ -n "$(ls -A "$WINEPREFIX")" ]; then
      wine_say "$WINEPREFIX is not empty and was not made by osedition's tests (no .osedition-prefix in it): it is left as it is. Name a new or empty folder with --prefix, or remove this one yourself if nothing in it is needed"
      exit 1
    fi
    half=no
    wine_enable_i386 && half=yes
    i386_prepare
    wine_say "creating the Wine prefix $WINEPREFIX ($([ "$half" = yes ] && echo "with its 32-bit half" || echo "64-bit only: 32-bit Wine cannot start")): once, about 20 s, or minutes where 32-bit Wine is slow"
    echo creating > "$marker"
    # Not under a Wine server that still has the old prefix open.
    "$(dirname "$WINE64_LOADER")/wineserver" -k < /dev/null 2> /dev/null
    "$(dirname "$WINE64_LOADER")/wineserver" -w < /dev/null 2> /dev/null
    find "$WINEPREFIX" -mindepth 1 -maxdepth 1 ! -name .osedition-prefix -exec rm -rf {} +
    local started=$SECONDS
    "$WINE64_LOADER" wineboot --init < /dev/null > /dev/null 2>&1
    "$(dirname "$WINE64_LOADER")/wineserver" -w < /dev/null
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      wine_say "wineboot did not create the prefix"
      exit 1
    fi
    printf '%s\n32-bit half: %s\n' "$wine_version" "$half" > "$marker"
    wine_say "Wine prefix ready after $((SECONDS - started)) s"
  ) 8< "$WINEPREFIX"
}

# Prints 32 or 64: the width of the Windows program in file $1, from the
# file format that binutils' objdump names (pei-i386, pei-x86-64: the
# host's objdump knows both, the 32-bit mingw-w64 one only its own).
# Prints nothing and fails for any other file.
pe_bits() {
  local format
  format=$(objdump -f "$1" 2>/dev/null | sed -n 's/.* file format //p')
  case $format in
    pei-i386) echo 32 ;;
    pei-x86-64) echo 64 ;;
    *) return 1 ;;
  esac
}

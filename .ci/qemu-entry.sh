# shellcheck shell=bash
# The kernel's qemu-i386 registration of binfmt_misc, before and after a run
# in a new Debian: registrations belong to the kernel, not to a mount
# namespace, so one that the set-up makes inside the run outlives it, and
# with flag F it keeps the run's own qemu-i386 binary open. Source it after
# tools/wine/wine-env.sh, whose BINFMT_DIR, QEMU_ENTRY, QEMU_I386 and
# qemu_register it uses.

# Prints what binfmt_misc holds as qemu-i386: "not mounted", "none", or the
# entry's inode number and contents. A registration removed and made again
# gets a new inode, so this tells one made by the run from the one before
# it even when both read the same (flag F pins a binary the text does not
# name).
qemu_entry_snapshot() {
  if [ ! -e "$BINFMT_DIR/register" ]; then
    echo "not mounted"
  elif [ ! -e "$QEMU_ENTRY" ]; then
    echo none
  else
    echo "inode $(stat -c %i "$QEMU_ENTRY")"
    cat "$QEMU_ENTRY"
  fi
}

# qemu_entry_differs WHAT BEFORE NOW: says on stderr WHAT, then both
# snapshots.
qemu_entry_differs() {
  printf '%s; before the run:\n%s\nnow:\n%s\n' "$1" "$2" "$3" >&2
}

# qemu_entry_restore BEFORE: puts the qemu-i386 registration back as
# qemu_entry_snapshot printed it (BEFORE) before the run, when the run
# changed it, and says what it did. One the run made where there was none
# is removed; one of the project's kind (interpreter $QEMU_I386) that the
# run replaced is registered again with qemu_register, from here, so that
# this machine's binary is the one pinned. Where binfmt_misc was not
# mounted here, a registration made in the run lived in the run's own
# mount of it, and ended with it (the kernel drops the registrations when
# the last mount goes). Returns 1 when the registration could not be put
# back as it was.
qemu_entry_restore() {
  local before=$1 now
  now=$(qemu_entry_snapshot)
  case $before in
    "not mounted" | none)
      case $now in
        "not mounted" | none)
          echo "the qemu-i386 registration of binfmt_misc: none, as before the run"
          return 0
          ;;
      esac
      echo -1 > "$QEMU_ENTRY" || return 1
      echo "restored: removed the qemu-i386 registration of binfmt_misc that the run made; there was none before"
      return 0
      ;;
  esac
  if [ "$now" = "$before" ]; then
    echo "the qemu-i386 registration of binfmt_misc is the one from before the run: $(sed -n 2,4p <<< "$now" | tr '\n' ' ')"
    return 0
  fi
  local before_state before_interpreter
  before_state=$(sed -n 2p <<< "$before")
  before_interpreter=$(sed -n 's/^interpreter //p' <<< "$before")
  if [ "$before_interpreter" != "$QEMU_I386" ]; then
    qemu_entry_differs "the qemu-i386 registration of binfmt_misc changed during the run, and is not of the project's kind (interpreter $before_interpreter), so it is not made again here" "$before" "$now"
    return 1
  fi
  if [ "$now" != none ]; then
    echo -1 > "$QEMU_ENTRY" || return 1
  fi
  qemu_register || return 1
  if [ "$before_state" = disabled ]; then
    echo 0 > "$QEMU_ENTRY" || return 1
  fi
  # The same text as before; the inode is new.
  now=$(qemu_entry_snapshot)
  if [ "$(sed 1d <<< "$now")" != "$(sed 1d <<< "$before")" ]; then
    qemu_entry_differs "the qemu-i386 registration made again differs from the one before the run" "$before" "$now"
    return 1
  fi
  echo "restored: registered this machine's $QEMU_I386 again as qemu-i386 with binfmt_misc, as before the run, which had replaced that registration"
}

#!/bin/bash
# Says in one line how 32-bit Windows programs start under Wine here:
#   i386-pace.sh          a sentence
#   i386-pace.sh --word   native, fast, slow or none (see i386_pace)
source "$(dirname "$0")/wine/wine-env.sh"
pace=$(i386_pace)
if [ "${1:-}" = --word ]; then
  echo "$pace"
  exit 0
fi
case $pace in
  native) echo "32-bit Wine runs natively: well under a second a start" ;;
  fast) echo "32-bit Wine runs under qemu-i386 $(i386_qemu_version): about half a second a start" ;;
  slow) echo "32-bit Wine runs under qemu-i386 $(i386_qemu_version), older than 8: about a minute a start" ;;
  *) echo "32-bit Wine cannot start here: the kernel cannot start 32-bit x86 programs and no binfmt_misc registration does (as root, make deps sets one up)" ;;
esac

#!/bin/bash
# Says in one line how 32-bit Windows programs start under Wine here.
source "$(dirname "$0")/wine/wine-env.sh"
case $(i386_pace) in
  native) echo "32-bit Wine runs natively: well under a second a start" ;;
  fast) echo "32-bit Wine runs under qemu-i386 $(qemu_installed_version): about half a second a start" ;;
  slow) echo "32-bit Wine runs under qemu-i386 $(qemu_installed_version), older than 8: about a minute a start" ;;
  *) echo "32-bit Wine cannot run here: this kernel cannot start 32-bit programs and no qemu-i386-static is installed" ;;
esac

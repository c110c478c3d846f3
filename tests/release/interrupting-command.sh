#!/bin/sh
# Stands in for a command, through a link that bears its name in a folder
# put first in PATH, and interrupts the command's process group as Ctrl-C
# does, at a chosen call:
#   INTERRUPT_DIST      the folder whose calls count: a call counts when an
#                       argument is that folder, something in it, or a
#                       name beside it that begins with its name and a dot
#   INTERRUPT_CALLS     a file that gets one line per counted call: the
#                       command and its arguments
#   INTERRUPT_AT        the counted call at which SIGINT goes to the
#                       process group (0: none)
#   INTERRUPT_HOW       before: the call is interrupted as it starts, and
#                       dies of it before it does anything (where SIGINT
#                       is ignored, the real command runs); after: the
#                       call runs to its end, SIGINT ignored, as a command
#                       that had just done its work when the interrupt
#                       came, and its caller sees the interrupt once it
#                       returns; twice: as before, and again at the next
#                       counted call, which the interrupted step makes as
#                       it takes back what it did
#   INTERRUPT_REAL_PATH the PATH in which the real command is found
# POSIX sh, to start fast: the step it stands in for runs many times.
set -u
name=${0##*/}
counted=0
for argument in "$@"; do
  case $argument in
    "$INTERRUPT_DIST" | "$INTERRUPT_DIST"/* | "$INTERRUPT_DIST".*) counted=1 ;;
  esac
done
if [ "$counted" -eq 1 ]; then
  printf '%s\n' "$name $*" >> "$INTERRUPT_CALLS" || exit 1
  calls=0
  while IFS= read -r _; do calls=$((calls + 1)); done < "$INTERRUPT_CALLS"
  if [ "$calls" -eq "$INTERRUPT_AT" ] ||
     { [ "$INTERRUPT_HOW" = twice ] && [ "$INTERRUPT_AT" -gt 0 ] && [ "$calls" -eq $((INTERRUPT_AT + 1)) ]; }; then
    if [ "$INTERRUPT_HOW" = after ]; then trap '' INT; fi
    kill -s INT 0
  fi
fi
PATH=$INTERRUPT_REAL_PATH
export PATH
exec "$name" "$@"

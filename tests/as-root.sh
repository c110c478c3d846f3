#!/bin/bash
# Runs a command as root runs it, for the tests of what root's commands do:
#   as-root.sh OWN COMMAND [ARGUMENT...]
# As root, COMMAND itself. Otherwise the tester is made root of a user
# namespace of their own (unshare --map-root-user). There every user that
# the namespace does not map, root too, shows as the same overflow user,
# nobody, whom root's guards cannot tell from another user, and so refuse:
# COMMAND runs in a mount namespace whose / is a folder of the namespace's
# root (a tmpfs), holding this machine's top folders, bound in as they
# are, and, at its own path, the tester's folder OWN, which COMMAND's
# paths must lie in, bound in on folders of the namespace's root. Its
# working folder is the caller's, where that lies in OWN; / otherwise.
# Exits with COMMAND's exit status, or 1 where the namespace cannot be
# made.
set -u
[ $# -ge 2 ] || { echo "usage: as-root.sh OWN COMMAND [ARGUMENT...]" >&2; exit 2; }
own=$(realpath -e -- "$1") || exit 1
shift
[ "$EUID" -ne 0 ] || exec "$@"
# The new root's mount point, left empty in OWN, and removed with it.
root=$(mktemp -d "$own/.as-root.XXXXXX") || exit 1
# shellcheck disable=SC2016 # the namespace's shell expands them
unshare --map-root-user --mount --fork bash -c '
  set -u
  root=$1 own=$2 folder=$3
  shift 3
  mount -t tmpfs -o mode=755 tmpfs "$root" || exit 1
  # OWN is reached through folders of the namespace root'"'"'s own: the first
  # of them replaces the top folder it lies in, which is not bound.
  first=${own#/}
  first=/${first%%/*}
  for entry in /*; do
    if [ "$entry" = "$first" ]; then
      continue
    elif [ -L "$entry" ]; then
      cp -P -- "$entry" "$root/" || exit 1
    elif [ -d "$entry" ]; then
      mkdir -- "$root$entry" && mount --rbind -- "$entry" "$root$entry" || exit 1
    fi
  done
  mkdir -p -- "$root$own" && mount --rbind -- "$own" "$root$own" || exit 1
  # The folder for temporary files, as everyone may write into it.
  [ "$first" != /tmp ] || chmod 1777 "$root/tmp" || exit 1
  [[ $folder == "$own" || $folder == "$own"/* ]] || folder=/
  exec chroot "$root" env -C "$folder" "$@"
' as-root "$root" "$own" "$PWD" "$@"
status=$?
rmdir -- "$root"
exit "$status"

#!/bin/bash
# Runs a command as root runs it, for the tests of what root's commands do:
#   as-root.sh [--while PROCESS] OWN COMMAND [ARGUMENT...]
# As root, COMMAND itself. Otherwise the tester is made root of a user
# namespace of their own (unshare --map-root-user). There every user that
# the namespace does not map, root too, shows as the same overflow user,
# nobody, whom root's guards cannot tell from another user, and so refuse:
# so COMMAND runs in a mount namespace whose / is a folder of the
# namespace's root (a tmpfs), and so is each folder on the way to the
# tester's folder OWN, with the modes of the folders they stand for; all
# else of this machine, OWN too, is bound in at its own path, as it is
# (but for sockets, pipes and devices beside that way). COMMAND's working
# folder is the caller's, where that lies in OWN; / otherwise.
# The namespaces are made once for OWN, by its first command, and held by
# a process that keeps no descriptor of its caller's (make's lock among
# them), and ends once OWN/.as-root/lease is gone (with OWN, say), or the
# process PROCESS has ended (the test, killed before it could remove OWN);
# every command enters them (nsenter). Exits with COMMAND's exit status,
# or 1 where the namespaces cannot be made.
set -u
usage() { echo "usage: as-root.sh [--while PROCESS] OWN COMMAND [ARGUMENT...]" >&2; exit 2; }
owner=""
if [ "${1:-}" = --while ]; then
  [[ ${2:-} =~ ^[0-9]+$ ]] || usage
  owner=$2
  shift 2
fi
[ $# -ge 2 ] || usage
own=$(realpath -e -- "$1") || exit 1
shift
[ "$EUID" -ne 0 ] || exec "$@"
folder=$PWD
[[ $folder == "$own" || $folder == "$own"/* ]] || folder=/
state=$own/.as-root

# holding: the process that holds the namespaces for OWN runs.
holding() {
  local holder
  read -r holder 2>/dev/null < "$state/holder" && [ -n "$holder" ] && kill -0 "$holder" 2>/dev/null
}

# hold: makes the namespaces, and a process that holds them, in the
# background, with no descriptor of the caller's; waits until it has
# written its process number into OWN/.as-root/holder.
hold() {
  mkdir -p "$state/root" && : > "$state/lease" && rm -f "$state/holder" || return 1
  (
    for fd in /proc/self/fd/*; do
      fd=${fd##*/}
      if [[ $fd =~ ^[0-9]+$ ]] && [ "$fd" -gt 2 ]; then eval "exec $fd>&-"; fi
    done
    # shellcheck disable=SC2016 # the namespace's shell expands them
    exec unshare --map-root-user --mount --fork bash -c '
      set -u
      shopt -s dotglob nullglob
      # chroot is in sbin, which a person'"'"'s PATH may not hold.
      PATH=$PATH:/usr/sbin:/sbin
      own=$1 state=$2 owner=$3
      root=$state/root
      mount -t tmpfs -o mode=755 tmpfs "$root" || exit 1
      # Down the way to OWN: each folder on it made anew, its mode copied;
      # all else beside it bound in.
      IFS=/ read -ra way <<< "${own#/}"
      real="" made=$root
      for next in "${way[@]}"; do
        for entry in "$real"/*; do
          name=${entry##*/}
          if [ "$name" = "$next" ]; then
            continue
          elif [ -L "$entry" ]; then
            cp -P -- "$entry" "$made/" || exit 1
          elif [ -d "$entry" ]; then
            mkdir -- "$made/$name" && mount --rbind -- "$entry" "$made/$name" || exit 1
          elif [ -f "$entry" ]; then
            touch -- "$made/$name" && mount --bind -- "$entry" "$made/$name" || exit 1
          fi
        done
        real=$real/$next made=$made/$next
        mkdir -- "$made" && chmod --reference="$real" -- "$made" || exit 1
      done
      mount --bind -- "$own" "$made" || exit 1
      # In the new root, the holder says its process number, and holds the
      # namespaces while the lease is there and the owner runs.
      exec chroot "$root" bash -c '"'"'
        echo "$$" > "$1/holder.new" && mv "$1/holder.new" "$1/holder" || exit 1
        exec 2> /dev/null
        while [ -e "$1/lease" ] && { [ -z "$2" ] || kill -0 "$2"; }; do sleep 0.5; done
      '"'"' held "$state" "$owner"
    ' as-root "$own" "$state" "$owner" < /dev/null > /dev/null 2>&1
  ) &
  local tenths=100
  until [ -s "$state/holder" ]; do
    if ! kill -0 $! 2>/dev/null || [ "$tenths" -eq 0 ]; then
      echo "as-root.sh: cannot make the namespaces for $own" >&2
      return 1
    fi
    sleep 0.1
    tenths=$((tenths - 1))
  done
}

# One command at a time makes them.
exec 8> "$own/.as-root.lock" || exit 1
flock 8 || exit 1
holding || hold || exit 1
flock -u 8
exec 8>&-
read -r holder < "$state/holder"
# The tester's own credentials, which the namespace shows as root's.
exec nsenter --target "$holder" --user --mount --root --wd --preserve-credentials -- env -C "$folder" "$@"

#!/bin/bash
# The part of .ci/run that runs as the first process of a mount and PID
# namespace of its own, so that every mount it makes and every process it
# starts (the Wine server, which stays 30 s after the last program,
# included) ends with it:
#   in-new-debian.sh BASE RUN SOURCE COMMIT
# It mounts a throwaway copy of the Debian at BASE (an overlay, whose
# changes go to the folder RUN), with /proc, /sys, /dev and this machine's
# name resolution and apt proxy; clones the checkout SOURCE into it and
# checks that the clone is at COMMIT; runs the README's make test and then
# make run there, in the clone, as root logged in there would; and shows
# that qemu-user-binfmt is not installed there. It writes make test's
# output to RUN/make-test.log and how long each step took to RUN/times, and
# fails when any of it failed.
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: in-new-debian.sh BASE RUN SOURCE COMMIT" >&2; exit 2; }
base=$1 run=$2 source=$3 commit=$4
root=$run/root
clone=/root/osedition
[ -x "$base/usr/bin/make" ] || { echo "in-new-debian.sh: $base is not a Debian with make" >&2; exit 1; }
[ -d "$run" ] || { echo "in-new-debian.sh: no folder $run" >&2; exit 1; }

# as_root_in DIR COMMAND...: runs COMMAND in the new Debian, in its folder
# DIR, with stdin from /dev/null and the environment that root has when
# logged in there: nothing of the caller's.
as_root_in() {
  local folder=$1
  shift
  chroot "$root" /usr/bin/env -i -C "$folder" HOME=/root USER=root LOGNAME=root \
    SHELL=/bin/bash PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    "$@" < /dev/null
}

# in_clone COMMAND...: runs COMMAND as root logged in there, in the clone.
in_clone() { as_root_in "$clone" "$@"; }

# timed NAME COMMAND...: runs COMMAND, and adds to RUN/times how long it
# took; returns its exit status.
timed() {
  local name=$1 started=$SECONDS status=0
  shift
  "$@" || status=$?
  printf '  %-30s %5d s\n' "$name" $((SECONDS - started)) >> "$run/times"
  return "$status"
}

# clone_commit: clones the checkout SOURCE into the new Debian, with the
# git there, and checks out COMMIT. SOURCE is bound there, read only and
# at its own path, for the clone alone, and so is the repository it belongs
# to where that lies elsewhere (SOURCE is a worktree of it). SOURCE may be
# a shallow clone, and may belong to another user than root: git trusts
# such a folder only where its configuration names it, here a file given
# to the clone alone.
clone_commit() {
  local trust=/tmp/osedition-clone.gitconfig common folder bound=() status head
  common=$(git -c safe.directory='*' -C "$source" rev-parse --path-format=absolute \
             --git-common-dir) || return 1
  for folder in "$source" "$common"; do
    [ "$folder" = "$source" ] || [[ $common != "$source"/* ]] || continue
    mkdir -p "$root$folder" && mount --bind -o ro "$folder" "$root$folder" || return 1
    bound+=("$root$folder")
  done
  printf '[safe]\n\tdirectory = *\n' > "$root$trust" || return 1
  as_root_in /root env GIT_CONFIG_GLOBAL="$trust" git clone -q "$source" "$clone" &&
    { [ "$(in_clone git rev-parse HEAD)" = "$commit" ] ||
        in_clone git checkout -q --detach "$commit"; }
  status=$?
  umount "${bound[@]}" && rm "$root$trust" || return 1
  [ "$status" -eq 0 ] || return 1
  head=$(in_clone git rev-parse HEAD) || return 1
  if [ "$head" != "$commit" ]; then
    echo "the clone of $source is at $head, not at $commit" >&2
    return 1
  fi
}

# make_test: make test in the clone, its output shown and kept in
# RUN/make-test.log; returns make's exit status.
make_test() {
  in_clone make test 2>&1 | tee "$run/make-test.log"
}

# The throwaway copy. The new Debian's /dev is this machine's, but for a
# /dev/shm of its own.
mkdir "$run/upper" "$run/work" "$root"
mount -t overlay overlay -o "lowerdir=$base,upperdir=$run/upper,workdir=$run/work" "$root"
mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount --rbind /dev "$root/dev"
mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
# apt's proxy settings here, in apt's own syntax, so that apt reaches the
# mirror from there as it does from here.
proxy=$(apt-config dump Acquire::http::Proxy Acquire::https::Proxy)
if [ -n "$proxy" ]; then
  printf '%s\n' "$proxy" > "$root/etc/apt/apt.conf.d/00proxy"
  echo "apt proxy: as set here (not shown, as it may hold a password)"
fi

failed=()
echo "== cloning $commit into the new Debian, as $clone"
timed clone clone_commit || failed+=("the clone")
if [ ${#failed[@]} -eq 0 ]; then
  echo "== make test, in the new Debian"
  timed "make test (with its set-up)" make_test || failed+=("make test")
  echo "== make run, in the new Debian"
  timed "make run" in_clone make run || failed+=("make run")
fi

# qemu-user-binfmt would register every foreign architecture with
# binfmt_misc, for the whole machine. dpkg-query exits 1 for a package it
# does not know, which is not installed either, and 2 when it cannot tell.
status=0
state=$(as_root_in / dpkg-query -W -f='${db:Status-Status}' qemu-user-binfmt 2>&1) || status=$?
if [ "$status" -eq 1 ]; then
  echo "qemu-user-binfmt: not installed in the new Debian (dpkg knows no such package)"
elif [ "$status" -eq 0 ] && [ "$state" != installed ]; then
  echo "qemu-user-binfmt: not installed in the new Debian (dpkg: $state)"
elif [ "$status" -eq 0 ]; then
  echo "qemu-user-binfmt is installed in the new Debian: it registers every foreign architecture with binfmt_misc"
  failed+=("qemu-user-binfmt installed")
else
  echo "cannot tell whether qemu-user-binfmt is installed in the new Debian: $state"
  failed+=("the question to dpkg")
fi

if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED in the new Debian: $(printf '%s; ' "${failed[@]}" | sed 's/; $//')"
  exit 1
fi

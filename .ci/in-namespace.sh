#!/bin/bash
# The part of .ci/run that runs as the first process of a mount and PID
# namespace of its own: it mounts a throwaway copy of the Debian at BASE
# (an overlay, whose changes go to RUN), with /proc, /sys, /dev, this
# machine's name resolution and apt proxy, and the checkout SOURCE bound
# read only at /src; then it runs RUN/in-debian.sh there, in a chroot.
#   in-namespace.sh BASE RUN SOURCE COMMIT root|person
set -euo pipefail
base=$1 run=$2 source=$3 commit=$4 path=$5
root=$run/root
mkdir "$run/upper" "$run/work" "$root" "$run/logs"
mount -t overlay overlay -o "lowerdir=$base,upperdir=$run/upper,workdir=$run/work" "$root"
mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount --rbind /dev "$root/dev"
mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm"
mkdir -p "$root/var/log/ci" "$root/src"
mount --bind "$run/logs" "$root/var/log/ci"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
# apt reaches the mirror from there as it does from here.
apt-config dump Acquire::http::Proxy Acquire::https::Proxy > "$root/etc/apt/apt.conf.d/00proxy"
# The repository, and the one it belongs to where it is a worktree.
mount --bind -o ro "$source" "$root/src"
common=$(git -c safe.directory='*' -C "$source" rev-parse --path-format=absolute --git-common-dir)
if [[ $common != "$source"/* ]]; then
  mkdir -p "$root$common" && mount --bind -o ro "$common" "$root$common"
fi
cp "$run/in-debian.sh" "$root/in-debian.sh"
chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin bash /in-debian.sh "$path" "$commit"

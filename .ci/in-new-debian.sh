#!/bin/bash
# The part of .ci/run that runs as the first process of a mount and PID
# namespace of its own, so that every mount it makes and every process it
# starts (the Wine server, which stays 30 s after the last program,
# included) ends with it:
#   in-new-debian.sh BASE RUN SOURCE COMMIT root|person
# It mounts a throwaway copy of the Debian at BASE (an overlay, whose
# changes go to the folder RUN), with /proc, /sys, /dev and this machine's
# name resolution and apt proxy, and makes it the namespace's root, as
# systemd-nspawn does: unlike a chroot, it lets a person there make user
# namespaces, as on a machine of its own. There it takes one of the two
# paths of CONTRIBUTING.md, from nothing, with the git there cloning the
# checkout SOURCE at COMMIT:
# - root: root, logged in, in a checkout of root's (as in a container),
#   runs make test, with the set-up installing every package, then make
#   run, then make bench on a terminal (script, of util-linux), as a person
#   at a terminal runs it: nothing it starts may wait on the terminal;
# - person: root runs make deps in a checkout of root's, which must write
#   nothing into it; then a person, made there, runs make test and make run
#   in a clone of their own.
# It then shows that qemu-user-binfmt is not installed there. It writes the
# output of make test, and of make deps, to RUN/logs/make-test.log and
# RUN/logs/make-deps.log, and how long each step took to RUN/logs/times,
# and fails when any of it failed.
set -euo pipefail
[[ $# -eq 5 && ( $5 == root || $5 == person ) ]] ||
  { echo "usage: in-new-debian.sh BASE RUN SOURCE COMMIT root|person" >&2; exit 2; }
base=$1 run=$2 source=$3 commit=$4 path=$5
root=$run/root
# Root's checkout, where the person may read it, to clone the same commit
# from, and the person's.
roots_checkout=/srv/osedition
person=person
persons_checkout=/home/$person/osedition
# Where the new Debian writes what .ci/run reads: RUN/logs.
logs=/var/log/osedition-ci
[ -x "$base/usr/bin/make" ] || { echo "in-new-debian.sh: $base is not a Debian with make" >&2; exit 1; }
[ -d "$run" ] || { echo "in-new-debian.sh: no folder $run" >&2; exit 1; }

# The throwaway copy. The new Debian's /dev is this machine's, but for a
# /dev/shm of its own.
mkdir "$run/upper" "$run/work" "$root" "$run/logs"
mount -t overlay overlay -o "lowerdir=$base,upperdir=$run/upper,workdir=$run/work" "$root"
mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount --rbind /dev "$root/dev"
mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm"
mkdir -p "$root$logs"
mount --bind "$run/logs" "$root$logs"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
# apt's proxy settings here, in apt's own syntax, so that apt reaches the
# mirror from there as it does from here.
proxy=$(apt-config dump Acquire::http::Proxy Acquire::https::Proxy)
if [ -n "$proxy" ]; then
  printf '%s\n' "$proxy" > "$root/etc/apt/apt.conf.d/00proxy"
  echo "apt proxy: as set here (not shown, as it may hold a password)"
fi
# SOURCE, bound there read only and at its own path, for root's clone
# alone, and so is the repository it belongs to where that lies elsewhere
# (SOURCE is a worktree of it).
common=$(git -c safe.directory='*' -C "$source" rev-parse --path-format=absolute --git-common-dir)
bound=()
for folder in "$source" "$common"; do
  [ "$folder" = "$source" ] || [[ $common != "$source"/* ]] || continue
  mkdir -p "$root$folder"
  mount --bind -o ro "$folder" "$root$folder"
  bound+=("$folder")
done

# Into the new Debian: its root becomes the namespace's, and this
# machine's is let go. From here on, every path is the new Debian's.
mkdir "$root/.old-root"
cd "$root"
pivot_root . .old-root
cd /
umount -l /.old-root
rmdir /.old-root

# as_root_in DIR COMMAND...: runs COMMAND as root logged in there, in the
# folder DIR, with stdin from /dev/null and root's login environment:
# nothing of the caller's.
as_root_in() {
  local folder=$1
  shift
  env -i -C "$folder" HOME=/root USER=root LOGNAME=root SHELL=/bin/bash \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@" < /dev/null
}

# as_person_in DIR COMMAND...: runs COMMAND as the person logged in there,
# in the folder DIR, likewise.
as_person_in() {
  local folder=$1
  shift
  setpriv --reuid="$person" --regid="$person" --init-groups \
    env -i -C "$folder" HOME="/home/$person" USER="$person" LOGNAME="$person" SHELL=/bin/bash \
    PATH=/usr/local/bin:/usr/bin:/bin "$@" < /dev/null
}

# timed NAME COMMAND...: runs COMMAND, and adds to the times how long it
# took; returns its exit status.
timed() {
  local name=$1 started=$SECONDS status=0
  shift
  "$@" || status=$?
  printf '  %-36s %5d s\n' "$name" $((SECONDS - started)) >> "$logs/times"
  return "$status"
}

# clone_as WHO FROM INTO: WHO (as_root_in or as_person_in) clones the
# repository FROM into INTO, with the git there, and checks out COMMIT. FROM
# belongs to another user than WHO, maybe: git trusts such a folder only
# where its configuration names it, here a file given to the clone alone.
clone_as() {
  local who=$1 from=$2 into=$3 trust
  trust=$(mktemp /tmp/osedition-clone.XXXXXX.gitconfig)
  chmod 644 "$trust"
  printf '[safe]\n\tdirectory = *\n' > "$trust"
  "$who" / env GIT_CONFIG_GLOBAL="$trust" git clone -q "$from" "$into" &&
    { [ "$("$who" "$into" git rev-parse HEAD)" = "$commit" ] ||
        "$who" "$into" git checkout -q --detach "$commit"; }
  local status=$?
  rm "$trust"
  [ "$status" -eq 0 ] || return 1
  local head
  head=$("$who" "$into" git rev-parse HEAD) || return 1
  if [ "$head" != "$commit" ]; then
    echo "the clone of $from in $into is at $head, not at $commit" >&2
    return 1
  fi
}

# clone_roots: root's clone of SOURCE; SOURCE is let go afterwards.
clone_roots() {
  local status=0 folder
  clone_as as_root_in "$source" "$roots_checkout" || status=1
  for folder in "${bound[@]}"; do umount "$folder" || status=1; done
  return "$status"
}

# make_test WHO CHECKOUT LOG: make test as WHO in CHECKOUT, its output
# shown and kept in LOG; returns make's exit status.
make_test() {
  "$1" "$2" make test 2>&1 | tee "$logs/$3"
}

# listing FOLDER: everything in FOLDER, with its kind, owner, size and
# time, to compare before and after.
listing() { find "$1" -printf '%y %u %s %T@ %p\n' | sort; }

# deps_in_roots_checkout: root's make deps in root's checkout, which must
# be as it was afterwards.
deps_in_roots_checkout() {
  local before
  before=$(listing "$roots_checkout")
  as_root_in "$roots_checkout" make deps 2>&1 | tee "$logs/make-deps.log" || return 1
  if [ "$(listing "$roots_checkout")" != "$before" ]; then
    echo "root's make deps wrote into its checkout:" >&2
    diff <(echo "$before") <(listing "$roots_checkout") >&2
    return 1
  fi
  echo "root's make deps wrote nothing into its checkout"
}

failed=()
echo "== root: cloning $commit into the new Debian, as $roots_checkout"
if ! timed "root: clone" clone_roots; then
  failed+=("root's clone")
elif [ "$path" = root ]; then
  echo "== root: make test, in root's checkout"
  timed "root: make test (with set-up)" make_test as_root_in "$roots_checkout" make-test.log ||
    failed+=("root's make test")
  echo "== root: make run, in root's checkout"
  timed "root: make run" as_root_in "$roots_checkout" make run || failed+=("root's make run")
  echo "== root: make bench, on a terminal, in root's checkout"
  timed "root: make bench (on a terminal)" as_root_in "$roots_checkout" \
    script -qec "make bench" /dev/null || failed+=("root's make bench on a terminal")
else
  echo "== root: make deps, in root's checkout"
  timed "root: make deps" deps_in_roots_checkout || failed+=("root's make deps")
  echo "== a person, $person: a clone of their own, make test and make run there"
  useradd --create-home --shell /bin/bash "$person"
  if ! timed "$person: clone" clone_as as_person_in "$roots_checkout" "$persons_checkout"; then
    failed+=("the person's clone")
  else
    timed "$person: make test" make_test as_person_in "$persons_checkout" make-test.log ||
      failed+=("the person's make test")
    timed "$person: make run" as_person_in "$persons_checkout" make run || failed+=("the person's make run")
  fi
fi

# qemu-user-binfmt would register every foreign architecture with
# binfmt_misc, for the whole machine. dpkg-query exits 1 for a package it
# does not know, which is not installed either, and 2 when it cannot tell.
status=0
# shellcheck disable=SC2016 # ${db:Status-Status} is dpkg-query's field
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

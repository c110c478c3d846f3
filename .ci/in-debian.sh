#!/bin/bash
# The README's commands as people type them, in a new Debian, from a clone
# of /src at COMMIT; .ci/run runs it there as root.
#   in-debian.sh root|person COMMIT
# root: make test, make run and make bench (at a terminal), as root in a
# checkout of root's, as in a container. person: root's make deps in a
# checkout of root's, which it must leave as it was; then a person's clone
# of it, as README.md says to make one, and make test and make run there.
# What each make test says goes to /var/log/ci, with how long each took.
set -euo pipefail
path=$1 commit=$2
logs=/var/log/ci

# as_root DIR COMMAND...: COMMAND as root logged in, in DIR.
as_root() {
  env -i -C "$1" HOME=/root USER=root LOGNAME=root SHELL=/bin/bash \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "${@:2}" < /dev/null
}
# as_person DIR COMMAND...: COMMAND as the person logged in, in DIR.
as_person() {
  setpriv --reuid=person --regid=person --init-groups \
    env -i -C "$1" HOME=/home/person USER=person LOGNAME=person SHELL=/bin/bash \
    PATH=/usr/local/bin:/usr/bin:/bin "${@:2}" < /dev/null
}
# timed NAME COMMAND...: COMMAND, its output kept in the log NAME too.
timed() {
  local name=$1 started=$SECONDS status=0
  shift
  "$@" 2>&1 | tee "$logs/${name// /-}.log" || status=$?
  printf '%-34s %5d s\n' "$name" $((SECONDS - started)) >> "$logs/times"
  return "$status"
}

echo "== $(. /etc/os-release && echo "$PRETTY_NAME"): the $path's path, at $commit"
# The first step of CONTRIBUTING.md's quick start, as root.
as_root / sh -c 'apt-get update -q && apt-get install -y -q git make' > "$logs/apt-get.log" 2>&1 ||
  { tail "$logs/apt-get.log"; exit 1; }
# Nothing here may make a user namespace, as in a container.
if unshare --user true 2> /dev/null; then echo "user namespaces: allowed here"; else echo "user namespaces: refused here"; fi
# /src is root's here; so is the checkout where .ci/run was started.
printf '[safe]\n\tdirectory = *\n' > /tmp/trust.gitconfig
as_root / env GIT_CONFIG_GLOBAL=/tmp/trust.gitconfig git clone -q /src /srv/osedition
as_root /srv/osedition git checkout -q --detach "$commit"
failed=()
if [ "$path" = root ]; then
  timed "root: make test" as_root /srv/osedition make test || failed+=("root's make test")
  timed "root: make run" as_root /srv/osedition make run || failed+=("root's make run")
  timed "root: make bench, at a terminal" as_root /srv/osedition script -qec "make bench" /dev/null ||
    failed+=("root's make bench")
else
  listing() { find /srv/osedition -printf '%y %u %s %T@ %p\n' | sort; }
  before=$(listing)
  timed "root: make deps" as_root /srv/osedition make deps || failed+=("root's make deps")
  [ "$(listing)" = "$before" ] || failed+=("root's make deps wrote into its checkout")
  useradd --create-home --shell /bin/bash person
  pack="git -c 'safe.directory=*' upload-pack"
  timed "person: git clone, as README.md says" as_person /home/person \
    git clone -q --no-local -u "$pack" -c remote.origin.uploadpack="$pack" /srv/osedition osedition ||
    failed+=("the person's clone")
  as_person /home/person/osedition git fetch -q || failed+=("the person's git fetch, as git pull fetches")
  timed "person: make test" as_person /home/person/osedition make test || failed+=("the person's make test")
  timed "person: make run" as_person /home/person/osedition make run || failed+=("the person's make run")
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: $(printf '%s; ' "${failed[@]}" | sed 's/; $//')"
  exit 1
fi

#!/bin/bash
# Puts a release into a DIST_DIR that is a mount point, as a container's
# volume is, holding a previous release of another version:
#   check_publish_mount_point.sh PUBLISH FOLDER
# PUBLISH is the step that puts a release into DIST_DIR
# (tools/release-publish.sh STAGE DIST_DIR); the check works in a scratch
# folder of its own inside FOLDER. In a mount namespace of its own (in
# as_root's user namespace too, where it does not run as root), a tmpfs is
# mounted on DIST_DIR: PUBLISH must put the new release into it and end
# well, and leave it a mount point that holds the new release's files
# alone. Where no mount namespace can be made here, it cannot run (see
# skip).
set -u
here=$(dirname "$(realpath "$0")")
source "$here/release-lib.sh"

# The part that runs in the namespace:
#   check_publish_mount_point.sh --inside PUBLISH STAGE PREVIOUS DIST_DIR
# prints what DIST_DIR holds once PUBLISH has put STAGE into it, over the
# release in PREVIOUS (see names_and_sums), or fails, saying why.
if [ "${1:-}" = --inside ]; then
  publish=$2 stage=$3 previous=$4 dist=$5
  mount -t tmpfs -o mode=0755 osedition-test-dist "$dist" || { echo "FAIL: cannot mount a tmpfs on $dist"; exit 1; }
  cp -a "$previous/." "$dist/" || exit 1
  "$publish" "$stage" "$dist" || { echo "FAIL: publishing into a mount point failed"; exit 1; }
  mountpoint -q "$dist" || { echo "FAIL: $dist is a mount point no longer"; exit 1; }
  names_and_sums "$dist"
  exit
fi

publish=$(realpath -- "$1") folder=$2
make_scratch "$folder"
[ -x "$publish" ] || { echo "FAIL: no publishing step $publish"; exit 1; }
fake_release "$scratch/previous" 0.9.0 1 && fake_release "$scratch/stage" 1.0.0 2 &&
  mkdir "$scratch/dist" || exit 1
# As root does it: where the tests do not run as root, in the user
# namespace of as_root, whose / is its root's.
namespace=("${as_root[@]}" unshare --mount)
if ! said=$("${namespace[@]}" true 2>&1); then
  skip "no mount namespace can be made here (${namespace[*]}: $said)"
fi
held=$("${namespace[@]}" "$here/check_publish_mount_point.sh" --inside "$publish" \
  "$scratch/stage" "$scratch/previous" "$scratch/dist" 2>&1)
status=$?
if [ "$status" -ne 0 ]; then
  fail "publishing into a mount point (status $status): $held"
elif [ "$held" != "$(names_and_sums "$scratch/stage")" ]; then
  fail "the mount point holds, once published into: $held"
else
  echo "a tmpfs on DIST_DIR, holding a previous release: the new release put into it, whole, and nothing else:"
  echo "$held"
fi
[ -z "$(ls -A "$scratch/dist")" ] || fail "the folder under the mount point was written into"
finish

# What the release tests share. Source it after setting source_dir (the
# project) and scratch (a folder of the test's own).
source "$(dirname "${BASH_SOURCE[0]}")/../test-lib.sh"

# release_test_setup FOLDER PROGRAM32 PROGRAM64: a scratch folder in FOLDER
# (see make_scratch), the clone (see snapshot_clone), and both Windows
# builds, which the package must hold, present.
release_test_setup() {
  make_scratch "$1"
  snapshot_clone || { echo "FAIL: cannot clone $source_dir"; exit 1; }
  local program
  for program in "$2" "$3"; do
    [ -f "$program" ] || { echo "FAIL: $program is missing: build both Windows presets first"; exit 1; }
  done
}

# Clones the project's working tree, tracked files as they are now, into
# $scratch/source as a commit of its own, and sets clone to it: make release
# takes only a committed tree, and the package must hold what the other
# tests built from this tree. Nothing of the project is changed; a file not
# yet tracked is left out, as a fresh clone leaves it out.
snapshot_clone() {
  local commit
  commit=$(git -C "$source_dir" -c user.name=osedition-tests \
             -c user.email=tests@osedition.invalid stash create) || return 1
  [ -n "$commit" ] || commit=$(git -C "$source_dir" rev-parse HEAD)
  clone=$scratch/source
  git clone -q --shared --no-checkout "$source_dir" "$clone" &&
    git -C "$clone" checkout -q --detach "$commit"
}

# release DIST [VARIABLE=VALUE...]: make release in the clone into
# $scratch/DIST; its output in $scratch/DIST.log.
release() {
  local dist=$1
  shift
  env -u MAKEFLAGS -u MAKELEVEL make -s -C "$clone" release DIST="$scratch/$dist" "$@" \
    > "$scratch/$dist.log" 2>&1
}

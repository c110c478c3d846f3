# shellcheck shell=bash
# What the release tests share. Source it after setting source_dir, the
# project.
source "$(dirname "${BASH_SOURCE[0]}")/../test-lib.sh"

# git as the tests use it on their own repositories: none of the tester's
# or the machine's configuration (identity, hooks, signing) applies.
own_git() {
  GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null git -c user.name=osedition-tests \
    -c user.email=tests@osedition.invalid -c commit.gpgSign=false "$@"
}

# release_test_setup PROGRAM32 PROGRAM64: a scratch folder (make_scratch),
# in which TMPDIR is for the releases alone; clone, a repository of the
# project's tracked files as they are now, one commit, as make release
# takes only a commit and the package must hold what the other tests
# built; and both Windows builds, which it must hold, present.
release_test_setup() {
  local program
  make_scratch
  mkdir "$scratch/tmp"
  clone=$scratch/source
  mkdir "$clone" || exit 1
  # shellcheck disable=SC2154 # source_dir is the sourcing script's
  if ! (cd "$source_dir" && git ls-files -z --cached |
          while IFS= read -r -d '' path; do [ ! -e "$path" ] || printf '%s\0' "$path"; done |
          xargs -0 -r cp -P --parents -t "$clone") ||
     ! own_git -C "$clone" init -q || ! own_git -C "$clone" add -A ||
     ! own_git -C "$clone" commit -q --no-verify -m "the tests' snapshot"; then
    echo "FAIL: cannot take a snapshot of $source_dir"
    exit 1
  fi
  for program in "$1" "$2"; do
    [ -s "$program" ] || { echo "FAIL: $program is missing: build both Windows presets first"; exit 1; }
  done
}

# release DIST [VARIABLE=VALUE...]: make release in the clone into
# $scratch/DIST, with the VARIABLEs on make's command line, as a person
# types it; what it says in $scratch/DIST.log. None of the tester's own
# signing or date variables reaches it.
release() {
  release_in "$clone" "$@"
}

# release_in CHECKOUT DIST [VARIABLE=VALUE...]: release, in CHECKOUT.
release_in() {
  local checkout=$1 dist=$2
  shift 2
  mkdir -p "$(dirname "$scratch/$dist")" || return 1
  (cd "$checkout" &&
     env -u SIGN_KEY -u SIGN_CERT -u SIGN_PASSWORD_FILE -u SIGN_TIMESTAMP_URL -u SIGN_SHA256_ONLY \
       -u SOURCE_DATE_EPOCH -u DIST TMPDIR="$scratch/tmp" \
       make release DIST="$scratch/$dist" "$@" > "$scratch/$dist.log" 2>&1)
}

# left_in_tmp WHEN: fails where a release left anything in its TMPDIR.
left_in_tmp() {
  local left
  left=$(ls -A "$scratch/tmp")
  [ -z "$left" ] || fail "$1: a release left in TMPDIR: $left"
}

# names_in FOLDER: the names of all that FOLDER holds, hidden ones too, in
# the C locale's order, each followed by a blank.
names_in() {
  (cd "$1" && find . -mindepth 1 -maxdepth 1 -printf '%P\n' | LC_ALL=C sort | tr '\n' ' ')
}

# same_release FIRST SECOND: both folders hold a release's files alone,
# BUILDINFO, SHA256SUMS and one package, and each is byte for byte the same
# in both.
same_release() {
  local first=$1 second=$2 files file
  files=$(names_in "$first")
  if ! [[ $files =~ ^BUILDINFO\ SHA256SUMS\ osedition-[^\ ]*-windows\.zip\ $ ]]; then
    fail "$first holds $files, expected BUILDINFO, SHA256SUMS and the package"
    return
  fi
  if [ "$(names_in "$second")" != "$files" ]; then
    fail "$first and $second hold different files"
    return
  fi
  for file in $files; do
    if cmp -s "$first/$file" "$second/$file"; then
      echo "  $file: the same in both"
    else
      fail "$file differs between $first and $second"
    fi
  done
}

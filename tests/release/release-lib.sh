# shellcheck shell=bash
# What the release tests share. Source it after setting source_dir (the
# project).
source "$(dirname "${BASH_SOURCE[0]}")/../test-lib.sh"

# release_test_setup FOLDER PROGRAM32 PROGRAM64: a scratch folder in FOLDER
# (see make_scratch), the snapshot (see snapshot_checkout), and both Windows
# builds, which the package must hold, present.
release_test_setup() {
  make_scratch "$1"
  # shellcheck disable=SC2154 # source_dir is the sourcing script's
  snapshot_checkout || { echo "FAIL: cannot take a snapshot of $source_dir"; exit 1; }
  local program
  for program in "$2" "$3"; do
    [ -s "$program" ] || { echo "FAIL: $program is missing: build both Windows presets first"; exit 1; }
  done
}

# git as the tests use it on their own repositories: none of the person's
# or the machine's configuration (identity, hooks, signing) applies.
own_git() {
  GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null git -c user.name=osedition-tests \
    -c user.email=tests@osedition.invalid -c commit.gpgSign=false "$@"
}

# Copies the project's tracked files, as they are now in its working tree,
# into $scratch/source, a repository of its own where they are one commit,
# and sets clone to it: make release takes only a committed tree, and the
# package must hold what the other tests built from this tree. The project
# is only read, so this works in a copied checkout and in a shallow clone,
# with edits or without; a file not yet tracked is left out, as a fresh
# clone leaves it out.
snapshot_checkout() {
  clone=$scratch/source
  mkdir -p "$clone" || return 1
  # A tracked file deleted from the working tree is left out, as deleted.
  # shellcheck disable=SC2016 # $path is the sh's
  (cd "$source_dir" && git ls-files -z --cached |
     xargs -0 -r sh -c 'for path; do [ -e "$path" ] || [ -L "$path" ] && printf "%s\0" "$path"; done' present |
     xargs -0 -r cp -P --parents -t "$clone") || return 1
  own_git -C "$clone" init -q && own_git -C "$clone" add -A &&
    own_git -C "$clone" commit -q --no-verify -m "the tests' snapshot"
}

# release DIST [VARIABLE=VALUE...]: make release in the clone into
# $scratch/DIST, with the VARIABLEs on make's command line; its output in
# $scratch/DIST.log. The person's signing and date variables, and make's
# own, do not reach it: the tests' releases are their own. make is started
# through the command in release_launcher, where it holds one.
release_launcher=()
release() {
  release_in "$clone" "$@"
}

# release_in CHECKOUT DIST [VARIABLE=VALUE...]: release, in CHECKOUT.
release_in() {
  local checkout=$1 dist=$2
  shift 2
  mkdir -p "$(dirname "$scratch/$dist")" || return 1
  "${release_launcher[@]}" \
    env -u SIGN_KEY -u SIGN_CERT -u SIGN_PASSWORD_FILE -u SIGN_TIMESTAMP_URL \
    -u SIGN_SHA256_ONLY -u SOURCE_DATE_EPOCH -u DIST -u OSEDITION_MAKE_SIGN_KEY \
    -u OSEDITION_MAKE_SIGN_CERT -u OSEDITION_MAKE_SIGN_PASSWORD_FILE \
    -u OSEDITION_MAKE_SIGN_TIMESTAMP_URL -u OSEDITION_MAKE_SIGN_SHA256_ONLY -u OSEDITION_MAKE_DIST \
    -u MAKEFLAGS -u MAKELEVEL -u MFLAGS -u MAKEFILES -u GNUMAKEFLAGS \
    make -s -C "$checkout" release DIST="$scratch/$dist" "$@" > "$scratch/$dist.log" 2>&1
}

# names_in FOLDER: the names of all that FOLDER holds, hidden ones too, in
# the C locale's order, each followed by a blank.
names_in() {
  (cd "$1" && find . -mindepth 1 -maxdepth 1 -printf '%P\n' | LC_ALL=C sort | tr '\n' ' ')
}

# scratch_folders_left WHEN CHECKOUT...: fails when a CHECKOUT's build
# folder still holds a scratch folder of a release's; WHEN says after what.
scratch_folders_left() {
  local when=$1 checkout folder
  shift
  for checkout in "$@"; do
    for folder in "$checkout"/build/release.*; do
      [ ! -e "$folder" ] || fail "$when: the release's scratch folder $folder is left"
    done
  done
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

# fake_release FOLDER VERSION BUILD: writes into FOLDER (made if need be)
# the files of a release as make release names them, small and made up:
# the package (text, not a zip) and BUILDINFO, which differ with VERSION
# and BUILD, and SHA256SUMS, which lists both and a program that the
# package would hold, as a release's does.
fake_release() {
  local folder=$1 version=$2 build=$3
  local package=osedition-$version-windows.zip
  mkdir -p "$folder" &&
    printf 'the package of %s, build %s\n' "$version" "$build" > "$folder/$package" &&
    printf 'Version: %s\nBuild: %s\n' "$version" "$build" > "$folder/BUILDINFO" &&
    (cd "$folder" && sha256sum "$package" &&
       printf 'the program of build %s\n' "$build" | sha256sum | sed 's/-$/osedition.exe/' &&
       sha256sum BUILDINFO) > "$folder/SHA256SUMS"
}

# names_and_sums FOLDER: what FOLDER holds, to compare two folders: the
# kind and name of everything but a file, and each file's SHA-256 and
# name; no times.
names_and_sums() {
  (set -o pipefail
   cd "$1" && find . -mindepth 1 \( ! -type f -printf '%y %P\n' \) -o -exec sha256sum {} + | sort)
}

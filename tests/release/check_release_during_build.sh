#!/bin/bash
# Starts `make release` and, while it builds, puts a file into its
# DIST_DIR, or sends it Ctrl-C, and checks what is left:
#   check_release_during_build.sh SOURCE_DIR FOLDER
# It releases a snapshot of SOURCE_DIR's tracked files as they are now, in
# a scratch folder of its own inside FOLDER (see release-lib.sh), into a
# DIST_DIR that holds a previous release, made up: what DIST_DIR may hold
# is told by the names of its files.
# - A file put into DIST_DIR while the release is being built must stop it,
#   with a message that names the file as come during the build; the file
#   and the previous release must be left as they were.
# - Ctrl-C while the release is being built (SIGINT to its process group)
#   must stop it and leave DIST_DIR as it was, with nothing beside it.
# Neither may leave a scratch folder of the release's. (check_release.sh
# makes the releases that succeed, and those refused before the build.)
set -u
source_dir=$1 folder=$2
source "$(dirname "$(realpath "$0")")/release-lib.sh"
make_scratch "$folder"
snapshot_checkout || { echo "FAIL: cannot take a snapshot of $source_dir"; exit 1; }
# In a folder of its own, where nothing but its log is beside it.
dist_name=releases/dist
dist=$scratch/$dist_name
fake_release "$dist" 0.9.0 previous || exit 1

# wait_for_the_build: waits until the release that runs has begun to
# configure its win32 build, in its scratch folder; fails after a minute.
wait_for_the_build() {
  local folder
  for _ in $(seq 600); do
    for folder in "$clone"/build/release.*/win32; do
      [ ! -d "$folder" ] || return 0
    done
    sleep 0.1
  done
  return 1
}

# A file put into DIST_DIR while the release is being built. DIST_DIR's own
# time changes with the file; what it holds must not.
contents() { find "$1" -mindepth 1 -printf '%y %P %s %T@\n' | sort; sha256sum "$1"/*; }
before=$(contents "$dist")
release "$dist_name" &
building=$!
wait_for_the_build || fail "a file put into DIST_DIR during the build: the build never began"
echo keep > "$dist/came-during-the-build.txt"
if wait "$building"; then
  fail "a file put into DIST_DIR during the build: make release succeeded"
elif ! grep -a -F came-during-the-build.txt "$scratch/$dist_name.log" |
       grep -a -qF "it came while the release was being made"; then
  fail "a file put into DIST_DIR during the build: the message does not name it as come during the build: $(tail -n 2 "$scratch/$dist_name.log")"
elif [ "$(cat "$dist/came-during-the-build.txt" 2>/dev/null)" != keep ]; then
  fail "a file put into DIST_DIR during the build was lost"
else
  rm "$dist/came-during-the-build.txt"
  if [ "$(contents "$dist")" != "$before" ]; then
    fail "a file put into DIST_DIR during the build: the previous release was changed"
  else
    echo "a file put into DIST_DIR during the build: refused, the file and the previous release left as they were: $(grep -a -F came-during-the-build.txt "$scratch/$dist_name.log")"
  fi
fi
scratch_folders_left "a file put into DIST_DIR during the build" "$clone"

# Ctrl-C while the release is being built: make starts in a process group
# of its own, with SIGINT's default action whatever this script inherited,
# and says which group that is; SIGINT goes to the whole group, as a
# terminal sends it. The release is over once no process of the group is
# left.
beside=$(ls -A "$(dirname "$dist")")
# shellcheck disable=SC2016 # $$, $0 and $@ are the launching sh's
release_launcher=(setsid env --default-signal=INT sh -c 'echo "$$" > "$0" && exec "$@"'
                  "$scratch/release-group")
release "$dist_name" &
building=$!
release_launcher=()
if ! wait_for_the_build; then
  fail "Ctrl-C during the build: the build never began"
  wait "$building"
else
  group=$(cat "$scratch/release-group")
  kill -s INT -- "-$group"
  wait "$building"
  status=$?
  for _ in $(seq 600); do
    kill -s 0 -- "-$group" 2> /dev/null || break
    sleep 0.1
  done
  if kill -s 0 -- "-$group" 2> /dev/null; then
    fail "Ctrl-C during the build: processes of the release still run a minute after it"
  elif [ "$status" -eq 0 ]; then
    fail "Ctrl-C during the build: make release succeeded"
  elif [ "$(contents "$dist")" != "$before" ]; then
    fail "Ctrl-C during the build: DIST_DIR was changed"
  elif [ "$(ls -A "$(dirname "$dist")")" != "$beside" ]; then
    fail "Ctrl-C during the build: left beside DIST_DIR: $(ls -A "$(dirname "$dist")")"
  else
    echo "Ctrl-C during the build: make release stopped (status $status), DIST_DIR as it was, nothing beside it"
  fi
  scratch_folders_left "Ctrl-C during the build" "$clone"
fi
finish

#!/bin/bash
# Puts a made release into its folder, so that at every moment the folder
# holds either the release it held or the new one, whole:
#   release-publish.sh STAGE DIST_DIR
#   release-publish.sh --check DIST_DIR
# STAGE holds the new release: BUILDINFO, SHA256SUMS and one
# osedition-VERSION-windows.zip; nothing else in it is taken. DIST_DIR
# holds nothing but a release's files: regular files named SHA256SUMS,
# BUILDINFO or osedition-*-windows.zip. Anything else in it stops the
# publishing with a message naming it, and is left where it is. DIST_DIR,
# or where it does not exist the nearest folder above it that does, is
# this user's alone: owned by this user, and written into by no one else
# (see check_dist). --check makes those checks alone, before anything is
# built. A DIST_DIR that does not exist is made, with the folders above it
# that do not exist either.
# The new files are copied into DIST_DIR under temporary names, DIST_DIR is
# looked at again (a file may have come while the release was built), and
# then they are renamed into place, SHA256SUMS last; a previous zip of
# another name is then removed by name. Those renames and that removal run
# with INT, TERM, HUP and QUIT ignored, as do the mv and rm they start, so
# that no interrupt can stop them halfway. An interrupt before them
# removes the temporary files and the folders made here, and DIST_DIR is
# as it was; so does any failure. Only files are renamed, each within
# DIST_DIR, so DIST_DIR may be a mount point.
set -euo pipefail
umask 022

die() { echo "release: $*" >&2; exit 1; }

# foreign_entries FOLDER [OWN...]: prints, one a line, what FOLDER holds
# that is neither a regular file named as a release's files are nor one of
# the regular files named OWN (names without wildcards).
foreign_entries() {
  local folder=$1 own=() name
  shift
  for name in "$@"; do own+=(! -name "$name"); done
  find "$folder" -mindepth 1 -maxdepth 1 \( ! -type f -o \( ! -name SHA256SUMS \
    ! -name BUILDINFO ! -name 'osedition-*-windows.zip' "${own[@]}" \) \) -printf '%P\n'
}

# refuse_foreign FOLDER WHEN [OWN...]: stops, naming what FOLDER holds that
# a release did not write (see foreign_entries), each name quoted as the
# shell reads it; WHEN says when it came.
refuse_foreign() {
  local folder=$1 when=$2 foreign names listed
  shift 2
  foreign=$(foreign_entries "$folder" "$@") || die "cannot read $folder"
  [ -n "$foreign" ] || return 0
  mapfile -t names <<< "$foreign"
  printf -v listed '%q, ' "${names[@]}"
  die "$folder holds ${listed%, }, which make release did not write$when; it is left there. Name another DIST folder, or move that out of it"
}

# changeable_by_others FOLDER: prints the first folder, from FOLDER up to
# /, that another user than this one and root could rename, replace or
# write into: one that belongs to another user, or that sits in a folder
# others may write into, unless that one is sticky (as /tmp is), where only
# an entry's owner may move it. Root is the owner of / (in a user
# namespace, whom the system's files show as). FOLDER, made whole by
# realpath, holds no link. Prints nothing where there is none.
changeable_by_others() {
  local folder=$1 chain=() owners=() modes=() count i owner mode
  # The folder and each above it, up to /, then their owners and modes,
  # with one stat.
  while :; do
    chain+=("$folder")
    [ "$folder" != / ] || break
    folder=${folder%/*}
    folder=${folder:-/}
  done
  count=${#chain[@]}
  while read -r owner mode; do
    owners+=("$owner") modes+=("$mode")
  done < <(stat -c '%u %a' -- "${chain[@]}")
  [ ${#owners[@]} -eq "$count" ] || { echo "$1"; return; }
  for ((i = 0; i < count; i++)); do
    if [ "${owners[i]}" != "$EUID" ] && [ "${owners[i]}" != "${owners[count - 1]}" ]; then
      echo "${chain[i]}"
      return
    fi
    ((i + 1 < count)) || return 0
    mode=${modes[i + 1]}
    if (( (8#$mode & 8#022) != 0 && (8#$mode & 8#1000) == 0 )); then
      echo "${chain[i]}"
      return
    fi
  done
}

# check_dist WHEN: stops unless DIST_DIR is a folder of this user's alone,
# holding a release's files alone, or is absent where the nearest folder
# above it that exists is this user's alone; WHEN says when something else
# came. A folder of this user's alone is one that it owns and may write
# into, and no one else may; and no other user than root may rename,
# replace or write into a folder above it. There, no other user can put a
# file or a link where the release writes, or swap one, as root's release
# must not allow.
check_dist() {
  local folder=$dist changeable
  while [ ! -e "$folder" ] && [ ! -L "$folder" ]; do folder=$(dirname "$folder"); done
  [ -d "$folder" ] || die "$folder is not a folder"
  if [ ! -O "$folder" ] || [ ! -w "$folder" ] || [ ! -x "$folder" ] ||
     [ -n "$(find "$folder" -maxdepth 0 -perm /022)" ]; then
    die "$folder is not $(id -un)'s alone (it belongs to $(stat -c %U "$folder"), mode $(stat -c %a "$folder")): name a DIST folder that is yours and that no one else may write into"
  fi
  changeable=$(changeable_by_others "$folder")
  [ -z "$changeable" ] ||
    die "another user may rename, replace or write into $changeable, on the way to $dist: name a DIST folder that no one but you and root can change"
  [ "$folder" = "$dist" ] || return 0
  refuse_foreign "$dist" "$1"
}

if [ "${1:-}" = --check ] && [ -n "${2:-}" ] && [ $# -eq 2 ]; then
  dist=$(realpath -m -- "$2")
  check_dist ""
  exit 0
fi
# Checked before the build, DIST_DIR holds what came since.
came=" (it came while the release was being made)"
[ $# -eq 2 ] && [ -n "$1" ] && [ -n "$2" ] ||
  { echo "usage: release-publish.sh STAGE DIST_DIR | --check DIST_DIR" >&2; exit 2; }
stage=$1
dist=$(realpath -m -- "$2")

# The new release, as STAGE holds it.
packages=("$stage"/osedition-*-windows.zip)
[ ${#packages[@]} -eq 1 ] && [ -f "${packages[0]}" ] && [ -f "$stage/BUILDINFO" ] &&
  [ -f "$stage/SHA256SUMS" ] ||
  die "$stage does not hold a release: BUILDINFO, SHA256SUMS and one osedition-*-windows.zip"
package=${packages[0]##*/}

check_dist "$came"

# What an interrupt or a failure takes back, named before each is made:
# the temporary files, and the folders made for DIST_DIR, deepest first.
# The names are this process's own, and check_dist has found none of them
# in DIST_DIR.
own_name=.osedition-release.$$
temporary=("$dist/$own_name.zip" "$dist/$own_name.BUILDINFO" "$dist/$own_name.SHA256SUMS")
made=()
folder=$dist
while [ ! -e "$folder" ] && [ ! -L "$folder" ]; do
  made+=("$folder")
  folder=$(dirname "$folder")
done

# take_back: removes the temporary files, and the folders made here where
# they are empty; what the release moved into place stays. A second
# interrupt does not stop it.
take_back() {
  local folder
  trap '' INT TERM HUP QUIT
  rm -f -- "${temporary[@]}"
  for folder in "${made[@]}"; do
    [ ! -d "$folder" ] || rmdir -- "$folder" || true
  done
}

# stop_by SIGNAL: takes back, then ends this script by SIGNAL itself, as an
# interrupted command ends, so that the script that started it stops too.
stop_by() {
  take_back
  trap - EXIT "$1"
  kill -s "$1" "$$"
}
trap take_back EXIT
trap 'stop_by INT' INT
trap 'stop_by TERM' TERM
trap 'stop_by HUP' HUP
trap 'stop_by QUIT' QUIT

if [ ${#made[@]} -gt 0 ]; then
  mkdir -p -- "$dist" || die "cannot make $dist"
fi
cp -- "$stage/$package" "${temporary[0]}" &&
  cp -- "$stage/BUILDINFO" "${temporary[1]}" &&
  cp -- "$stage/SHA256SUMS" "${temporary[2]}" ||
  die "cannot write the release into $dist; it is left as it was"

# Anything put into DIST_DIR while the release was being built stops it
# here, and the previous zips of other names are those found now.
refuse_foreign "$dist" "$came" \
  "$own_name.zip" "$own_name.BUILDINFO" "$own_name.SHA256SUMS"
previous_packages=()
for file in "$dist"/osedition-*-windows.zip; do
  if [ -f "$file" ] && [ "$file" != "$dist/$package" ]; then previous_packages+=("$file"); fi
done

# From here to the end no signal stops the script or the commands it
# starts: once the first file is renamed, the rest follow.
trap '' INT TERM HUP QUIT
mv -f -T -- "${temporary[0]}" "$dist/$package"
mv -f -T -- "${temporary[1]}" "$dist/BUILDINFO"
mv -f -T -- "${temporary[2]}" "$dist/SHA256SUMS"
if [ ${#previous_packages[@]} -gt 0 ]; then rm -f -- "${previous_packages[@]}"; fi
trap - EXIT

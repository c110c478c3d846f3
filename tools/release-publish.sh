#!/bin/bash
# Puts a made release into its folder, so that at every moment the folder
# holds either the release it held or the new one, whole:
#   release-publish.sh STAGE DIST_DIR
#   release-publish.sh --check DIST_DIR
# STAGE holds the new release: BUILDINFO, SHA256SUMS and one
# osedition-VERSION-windows.zip; nothing else in it is taken. DIST_DIR
# holds nothing but a release's files: regular files named SHA256SUMS,
# BUILDINFO or osedition-*-windows.zip. Anything else in it stops the
# publishing with a message naming it, and is left where it is. As root,
# DIST_DIR, or where it does not exist the nearest folder above it that
# does, must be such that no other user can change it or a folder on its
# way (see check_dist). --check makes those checks alone, before anything
# is built. A DIST_DIR that does not exist is made, with the folders above
# it that do not exist either.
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
here=$(dirname "$0")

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

# check_dist WHEN: stops unless DIST_DIR is a folder that this user may
# write into, holding a release's files alone, or is absent where the
# nearest folder above it that exists may be written into; WHEN says when
# something else came. Root's release goes only where no other user can
# put a file or a link where it writes, or swap one: into a folder of
# root's that no one else may write into, and on whose way from / no
# folder can be changed by another user (changeable-by-others.sh).
check_dist() {
  local folder=$dist why
  while [ ! -e "$folder" ] && [ ! -L "$folder" ]; do folder=$(dirname "$folder"); done
  [ -d "$folder" ] || die "$folder is not a folder"
  [[ -w $folder && -x $folder ]] ||
    die "$folder cannot be written into by $(id -un) (it belongs to $(stat -c %U "$folder")); name another DIST folder, or have its owner give it to you"
  if [ "$EUID" -eq 0 ]; then
    if [ ! -O "$folder" ] || [ -n "$(find "$folder" -maxdepth 0 -perm /022)" ]; then
      die "$folder belongs to $(stat -c %U "$folder"), with mode $(stat -c %a "$folder"): root's release goes only into a folder of root's that no one else may write into; name another DIST folder"
    fi
    why=$("$here/changeable-by-others.sh" "$folder") || die "cannot read the folders above $folder"
    [ "$why" = none ] ||
      die "$why: another user could swap a folder on the way to $dist for a link, and root's release must not go there; name another DIST folder"
  fi
  [ "$folder" = "$dist" ] || return 0
  refuse_foreign "$dist" "$1"
}

# realpath's answer, taken by the shell, would lose a line break at its end
# and so name another folder.
[[ ${2:-} != *$'\n'* ]] || die "DIST holds a line break: ${2@Q}"
if [ "${1:-}" = --check ] && [ -n "${2:-}" ] && [ $# -eq 2 ]; then
  dist=$(realpath -m -- "$2")
  check_dist ""
  exit 0
fi
# Checked before the build, DIST_DIR holds what came since.
came=" (it came while the release was being made)"
[[ $# -eq 2 && -n $1 && -n $2 ]] ||
  { echo "usage: release-publish.sh STAGE DIST_DIR | --check DIST_DIR" >&2; exit 2; }
stage=$1
dist=$(realpath -m -- "$2")

# The new release, as STAGE holds it.
packages=("$stage"/osedition-*-windows.zip)
[[ ${#packages[@]} -eq 1 && -f ${packages[0]} && -f $stage/BUILDINFO &&
   -f $stage/SHA256SUMS ]] ||
  die "$stage does not hold a release: BUILDINFO, SHA256SUMS and one osedition-*-windows.zip"
package=${packages[0]##*/}

check_dist "$came"

# What an interrupt or a failure takes back: the temporary files, made by
# mktemp under names no one can foresee, which no file or link had before;
# and the folders made for DIST_DIR, deepest first, named before they are
# made.
temporary=()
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
# stop_on_interrupts: an interrupt stops the script by stop_by.
stop_on_interrupts() {
  trap 'stop_by INT' INT
  trap 'stop_by TERM' TERM
  trap 'stop_by HUP' HUP
  trap 'stop_by QUIT' QUIT
}
trap take_back EXIT
stop_on_interrupts

if [ ${#made[@]} -gt 0 ]; then
  mkdir -p -- "$dist" || die "cannot make $dist"
fi
# mktemp makes each file before the script knows its name: an interrupt
# meanwhile is kept until the name is known, then stops the script.
interrupted=""
trap 'interrupted=INT' INT
trap 'interrupted=TERM' TERM
trap 'interrupted=HUP' HUP
trap 'interrupted=QUIT' QUIT
for _ in zip BUILDINFO SHA256SUMS; do
  file=$(mktemp "$dist/.osedition-release.XXXXXXXX") || break
  temporary+=("$file")
done
stop_on_interrupts
[ -z "$interrupted" ] || stop_by "$interrupted"
[ ${#temporary[@]} -eq 3 ] || die "cannot write the release into $dist; it is left as it was"
# Readable by all, as what make makes is.
{ cp -- "$stage/$package" "${temporary[0]}" &&
    cp -- "$stage/BUILDINFO" "${temporary[1]}" &&
    cp -- "$stage/SHA256SUMS" "${temporary[2]}" &&
    chmod 644 -- "${temporary[@]}"; } ||
  die "cannot write the release into $dist; it is left as it was"

# Anything put into DIST_DIR while the release was being built stops it
# here, and the previous zips of other names are those found now.
refuse_foreign "$dist" "$came" "${temporary[@]##*/}"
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

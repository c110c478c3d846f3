#!/bin/bash
# What each make command does on a machine whose dpkg lists none of the
# project's packages:
#   check_packages.sh SOURCE_DIR FOLDER
# It copies SOURCE_DIR's Makefile and tools/ into a checkout of its own and
# points dpkg at an empty database of its own (DPKG_ADMINDIR), in a scratch
# folder inside FOLDER.
# - As a person (nobody, when the tests run as root): every command stops
#   at once, before it builds anything, naming every package that
#   tools/packages lists for it and make deps.
# - As root, with apt-get replaced by a recorder: make deps adds the i386
#   architecture (to that database) and has apt-get update and then
#   install every package of every need; it says both changes with their
#   undo, and writes nothing into the checkout. Where apt-get installs
#   nothing after all, it stops, naming what dpkg still lacks, and does not
#   say it installed it. Run again, it says in one line that every package
#   is installed, and installs nothing. A user namespace stands in for root
#   where the tests do not run as root. binfmt_misc is a folder of the
#   scratch's, so no registration of the machine's is touched.
set -u
source_dir=$1
here=$(dirname "$(realpath "$0")")
source "$here/../test-lib.sh"
make_scratch "$2"
source "$here/setup-lib.sh"
list=$source_dir/tools/packages
[ -f "$list" ] || { echo "FAIL: no package list $list"; exit 1; }

# command|the needs of tools/packages that it takes
commands=(
  "deps|setup lint release signing wine fuzz tests"
  "test|setup lint release signing wine fuzz tests"
  "build|setup lint release signing wine fuzz tests"
  "bench|setup lint release signing wine fuzz tests"
  "lint|setup lint"
  "release|setup release"
  "run|setup wine"
  "fuzz|setup fuzz"
)

# packages_of NEED...: the packages the needs name, one a line.
packages_of() {
  local need
  for need in "$@"; do
    need=$need awk '$1 == ENVIRON["need"] ":" { sub(/^[^:]*: */, ""); print }' "$list" |
      tr ',' '\n' | awk '{ print $1 }'
  done | sort -u
}

# not_in TEXT PACKAGES: those of PACKAGES (one a line) that are not a word
# of TEXT, where words are parted by blanks and commas.
not_in() {
  local package
  while read -r package; do
    tr ', ' '[\n*]' <<< "$1" | grep -a -qxF -- "$package" || printf '%s ' "$package"
  done <<< "$2"
}

# new_checkout FOLDER: a checkout of the Makefile and tools/ in FOLDER,
# set in checkout; and an empty dpkg database beside it, in admindir.
new_checkout() {
  checkout=$1/checkout admindir=$1/dpkg
  copy_checkout "$checkout"
  mkdir -p "$admindir" && : > "$admindir/status" || exit 1
}

# As a person, whose checkout it is.
new_checkout "$person_scratch/person"
[ ${#as_person[@]} -eq 0 ] || { chown -R nobody "$checkout" && chmod 755 "$person_scratch"; } || exit 1
for entry in "${commands[@]}"; do
  IFS='|' read -r command needs <<< "$entry"
  # shellcheck disable=SC2086 # one need a word
  expected=$(packages_of $needs)
  said=$(cd "$checkout" && env DPKG_ADMINDIR="$admindir" "${as_person[@]}" make "$command" 2>&1 < /dev/null)
  status=$?
  named=$(sed -n 's/.*missing Debian packages: \([^;]*\);.*/\1/p' <<< "$said")
  unnamed=$(not_in "$named" "$expected")
  made=$(find "$checkout/build" -mindepth 1 ! -name make.lock -printf '%P ' 2>/dev/null)
  if [ "$status" -eq 0 ]; then
    fail "make $command as a person: went ahead without its packages; said: $said"
  elif [ -n "$unnamed" ]; then
    fail "make $command as a person: does not name ${unnamed% }; said: $said"
  elif ! grep -a -q 'make deps' <<< "$said"; then
    fail "make $command as a person: does not say to run make deps; said: $said"
  elif [ -n "$made" ]; then
    fail "make $command as a person: made ${made% } before it stopped"
  else
    echo "make $command as a person: stops, naming its $(wc -l <<< "$expected") packages and make deps"
  fi
done

# As root, with apt-get recorded. The recorder enters what it is asked to
# install in the dpkg database as installed, as apt would; or, with
# APT_GET_INSTALLS=nothing, leaves it as it was, as a failed install would.
mkdir -p "$scratch/bin" "$scratch/binfmt"
: > "$scratch/binfmt/register"
cat > "$scratch/bin/apt-get" <<'RECORDER'
#!/bin/bash
printf '%q ' "$@" >> "$APT_GET_RECORD"
echo >> "$APT_GET_RECORD"
[ "$1" = satisfy ] && [ "${APT_GET_INSTALLS:-}" != nothing ] || exit 0
native=$(dpkg --print-architecture)
tr ',' '\n' <<< "${@: -1}" | while read -r package _; do
  architecture=$native
  [[ $package == *:* ]] && architecture=${package#*:}
  printf 'Package: %s\nStatus: install ok installed\nVersion: 1\nArchitecture: %s\n\n' \
    "${package%%:*}" "$architecture"
done >> "$DPKG_ADMINDIR/status"
RECORDER
chmod +x "$scratch/bin/apt-get"
expected=$(packages_of setup lint release signing wine fuzz tests)

# as_root INSTALLS: make deps as root in a new checkout of root's, with the
# recorder installing INSTALLS (all or nothing); sets said, status, calls
# (what apt-get was asked), install (the call to install) and changed (what
# changed in the checkout).
as_root() {
  new_checkout "$scratch/root-installing-$1"
  local recorded=$scratch/root-installing-$1/apt-get.log before
  before=$(snapshot "$checkout")
  said=$(cd "$checkout" && env PATH="$scratch/bin:$PATH" APT_GET_RECORD="$recorded" \
           APT_GET_INSTALLS="$1" DPKG_ADMINDIR="$admindir" \
           OSEDITION_BINFMT_DIR="$scratch/binfmt" "${as_root[@]}" make deps 2>&1 < /dev/null)
  status=$?
  calls=$(cat "$recorded" 2>/dev/null)
  install=$(grep -a '^satisfy ' <<< "$calls")
  changed=$(diff <(echo "$before") <(snapshot "$checkout"))
}

# check_asked NAME: apt-get was asked to update, then to install every
# package, and i386 was added to dpkg's database and said with its undo.
check_asked() {
  local unnamed
  unnamed=$(not_in "${install//\\/}" "$expected")
  if [ "$(head -n 1 <<< "$calls")" != "update -q " ] || [ -z "$install" ]; then
    fail "$1: apt-get was not asked to update and then install; it was asked: $calls"
  elif [ -n "$unnamed" ]; then
    fail "$1: apt-get was not asked to install ${unnamed% }: $install"
  elif ! grep -a -qx i386 "$admindir/arch" 2>/dev/null; then
    fail "$1: the architecture i386 was not added to dpkg's database"
  elif ! grep -a -q '^set-up: added the architecture i386 .*(undo: ' <<< "$said"; then
    fail "$1: does not say it added i386, with the undo; said: $said"
  else
    return 0
  fi
  return 1
}

as_root all
if [ "$status" -ne 0 ]; then
  fail "make deps as root: exit status $status; said: $said"
elif check_asked "make deps as root"; then
  if ! grep -a -q '^set-up: installed .*(undo: apt-get purge ' <<< "$said"; then
    fail "make deps as root: does not say what it installed, with the undo; said: $said"
  elif [ -n "$changed" ]; then
    fail "make deps as root wrote into the checkout: $changed"
  else
    echo "make deps as root: apt-get asked to update, then to install the $(wc -l <<< "$expected") packages; i386 added; both said with their undo; nothing written into the checkout"
  fi
fi

# make deps again in that checkout, where dpkg now holds every package: it
# says so in one line, and asks apt-get to install nothing.
found="set-up: every package that tools/packages lists for setup, lint, release, signing, wine, fuzz and tests is installed"
said=$(cd "$checkout" && env PATH="$scratch/bin:$PATH" APT_GET_RECORD="$scratch/again.log" \
         DPKG_ADMINDIR="$admindir" OSEDITION_BINFMT_DIR="$scratch/binfmt" \
         "${as_root[@]}" make deps 2>&1 < /dev/null)
status=$?
if [ "$status" -ne 0 ] || [ "$(grep -a -cxF -- "$found" <<< "$said")" -ne 1 ] ||
   grep -a -q '^satisfy ' "$scratch/again.log" 2>/dev/null; then
  fail "make deps as root, every package installed: exit status $status, expected to say once: $found; said: $said; apt-get was asked: $(cat "$scratch/again.log" 2>/dev/null)"
else
  echo "make deps as root, every package installed: says so: $found"
fi

as_root nothing
still=$(sed -n 's/.*dpkg does not hold these installed: \([^;]*\);.*/\1/p' <<< "$said")
if [ "$status" -eq 0 ]; then
  fail "make deps as root, apt-get installing nothing: went ahead; said: $said"
elif check_asked "make deps as root, apt-get installing nothing"; then
  if [ -n "$(not_in "$still" "$expected")" ] || grep -a -q '^set-up: installed ' <<< "$said"; then
    fail "make deps as root, apt-get installing nothing: does not name what is still missing, or says it installed it; said: $said"
  else
    echo "make deps as root, apt-get installing nothing: stops, naming the $(wc -l <<< "$expected") packages dpkg still lacks"
  fi
fi
finish

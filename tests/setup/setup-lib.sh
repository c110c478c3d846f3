# shellcheck shell=bash
# What the tests of the make commands' set-up share. Source it after
# test-lib.sh and make_scratch, with source_dir set to the project.

# A person's commands: as root, nobody's (as_person), in person_scratch, a
# folder of the system's that nobody may enter (the build folder may sit in
# root's home), removed with the scratch folder; otherwise the commands of
# whoever runs the tests, in the scratch folder. A test opens
# person_scratch to nobody (mode 755) only once root has made there all
# that nobody's runs need: from then on, root only reads what is there,
# and removes the folder at the end.
# What the tests make, others may read, as make's own runs make it,
# whatever the tester's umask.
umask 022
as_person=()
# shellcheck disable=SC2154 # scratch is make_scratch's, in test-lib.sh
person_scratch=$scratch
if [ "$(id -u)" -eq 0 ]; then
  # shellcheck disable=SC2034 # read by the scripts that source this file
  as_person=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  person_scratch=$(mktemp -d) || exit 1
  # rm runs with INT and TERM ignored, as make_scratch's does.
  trap 'trap "" INT TERM; rm -rf "$scratch" "$person_scratch"' EXIT
fi

# copy_checkout FOLDER: FOLDER becomes a checkout of the project's Makefile
# and tools/, all that the make commands run before their work, with a
# .git folder of its own, as a clone's: root's make refuses a checkout
# without one.
copy_checkout() {
  # shellcheck disable=SC2154 # source_dir is the sourcing script's
  mkdir -p "$1" && cp -R "$source_dir/Makefile" "$source_dir/tools" "$1/" &&
    GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null git init -q "$1" || exit 1
}

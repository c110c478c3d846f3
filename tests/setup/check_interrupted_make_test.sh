#!/bin/bash
# make test stopped with Ctrl-C during the set-up tests, on a terminal, as
# a person types it, leaves a checkout in which make works:
#   check_interrupted_make_test.sh SOURCE_DIR
# The set-up tests make other users' files and folders that others may
# write into, which root's make refuses in a checkout: they make them
# outside it, in TMPDIR, and remove them when they are stopped. So, after
# Ctrl-C, the stopped tests empty TMPDIR, as the terminal stays, as a
# person's does; the checkout holds none of what they made, make clean
# exits 0, and a build goes ahead. The same holds where make test and its
# tests are killed outright (SIGKILL), with no time to clean up: nothing of
# theirs was ever in the checkout.
# The checkout is a small clone of its own, in a scratch folder outside
# SOURCE_DIR's checkout: SOURCE_DIR's Makefile and tools/, and its set-up
# tests that make other users' files or folders that others may write
# into (tests/setup, with tests/test-lib.sh and tests/as-root.sh), which
# the project's one preset runs side by side, with the packages' check and
# static analysis left out (an ensure-packages.sh and a lint.sh that find
# nothing). Where the tests run as root, it is root's make test, in a
# checkout of root's; otherwise the tester's own. Its TMPDIR is a folder
# of this test's own. The Ctrl-C is written to the terminal that script
# (of util-linux) gives make test, once the guards' test's scratch folder,
# wherever it is, holds its checkouts that others may write into (open-...)
# or that hold another user's file (foreign-..., where the tests run as
# root); SIGKILL then goes to make test's process group.
set -u
source_dir=$1
here=$(dirname "$(realpath "$0")")
source "$here/../test-lib.sh"
make_scratch "${TMPDIR:-/tmp}"
[[ -f $source_dir/Makefile && -d $source_dir/tests/setup ]] ||
  { echo "FAIL: no Makefile and tests/setup in $source_dir"; exit 1; }
# Everyone may enter it, to reach the folders for temporary files below.
chmod 755 "$scratch" || exit 1

# new_checkout FOLDER: the small project in FOLDER/checkout, with a folder
# for temporary files, FOLDER/tmp, as /tmp is: everyone may write into it.
new_checkout() {
  checkout=$1/checkout tmp=$1/tmp
  mkdir -p "$checkout/tests" && mkdir -m 1777 "$tmp" || exit 1
  cp -R "$source_dir/Makefile" "$source_dir/tools" "$checkout/" &&
    cp -R "$source_dir/tests/setup" "$source_dir/tests/test-lib.sh" "$source_dir/tests/as-root.sh" \
      "$checkout/tests/" || exit 1
  printf '#!/bin/sh\necho "lint: no findings"\n' > "$checkout/tools/lint.sh"
  printf '#!/bin/sh\nexit 0\n' > "$checkout/tools/ensure-packages.sh"
  # The set-up tests as tests/setup/CMakeLists.txt adds them.
  cat > "$checkout/CMakeLists.txt" <<'PROJECT'
cmake_minimum_required(VERSION 3.25)
project(interrupted NONE)
enable_testing()
foreach(test IN ITEMS make_guards changeable_by_others)
  add_test(NAME setup.${test}
    COMMAND ${PROJECT_SOURCE_DIR}/tests/setup/check_${test}.sh ${PROJECT_SOURCE_DIR}
            ${CMAKE_BINARY_DIR}/tests/setup/${test})
endforeach()
PROJECT
  # A clone's .git: root's make refuses a checkout without one.
  GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null git init -q "$checkout" || exit 1
  cat > "$checkout/CMakePresets.json" <<'PRESETS'
{ "version": 6,
  "configurePresets": [ { "name": "host", "binaryDir": "${sourceDir}/build/host" } ],
  "buildPresets": [ { "name": "host", "configurePreset": "host" } ],
  "testPresets": [ { "name": "host", "configurePreset": "host", "execution": { "jobs": 4 } } ] }
PRESETS
}

# open_in FOLDER...: what others may write into (its group or all, as
# root's guard reads it: mode /022), and the files of another user's, in
# FOLDERs, FOLDER itself aside.
open_in() {
  find "$@" -mindepth 1 \( ! -type l -perm /022 -o ! -user "$EUID" \) -printf '%p (%u, mode %m) ' 2>/dev/null
}
# What the test waits for, with await: the guards' test's checkouts that
# others may write into, or that hold another user's file, in a scratch
# folder of make_scratch's, in TMPDIR or in the checkout; make test's end, said on its terminal; TMPDIR
# emptied; the terminal's end.
# shellcheck disable=SC2317 # called through await
found_open() {
  [ -n "$(find "$tmp" "$checkout/build" \( -path '*/scratch.*/open-*' -perm -0002 \
          -o -path '*/scratch.*/foreign-*' ! -user "$EUID" \) -print -quit 2>/dev/null)" ]
}
# shellcheck disable=SC2317 # called through await
ended() { grep -a -q 'make test ended: exit status' "$terminal"; }
# shellcheck disable=SC2317 # called through await
emptied() { [ -z "$(find "$tmp" -mindepth 1 -print -quit)" ]; }
# shellcheck disable=SC2317 # called through await
terminal_gone() { ! kill -0 "$running" 2>/dev/null; }
# await SECONDS COMMAND...: waits until COMMAND succeeds, for SECONDS at
# most; fails where it did not.
await() {
  local tenths=$(($1 * 10))
  shift
  until "$@"; do
    [ "$tenths" -gt 0 ] || return 1
    sleep 0.1
    tenths=$((tenths - 1))
  done
}

# How make test is stopped: Ctrl-C, typed on the terminal, whose shell
# stays, as a person's does, says how make test ended, and ends at the
# next line typed; or SIGKILL to make test and all it started.
for stop in Ctrl-C SIGKILL; do
  folder=$scratch/$stop
  new_checkout "$folder"
  terminal=$folder/terminal
  # make test on a terminal, whose keys come from a pipe that this test
  # holds open: what it writes there, script passes to the terminal as
  # typed.
  mkfifo "$folder/keys" || exit 1
  exec 3<> "$folder/keys"
  # shellcheck disable=SC2016 # the terminal's shell expands it
  # SIGINT as a terminal gives it, which a background command's is not.
  (cd "$checkout" && exec env --default-signal=INT TMPDIR="$tmp" SHELL=/bin/bash script -qfec \
     'trap : INT; make test PRESETS=host; echo "make test ended: exit status $?"; read -r _' \
     "$terminal" < "$folder/keys" > /dev/null 2>&1) &
  running=$!
  if ! await 60 found_open || terminal_gone; then
    printf '\n' >&3
    wait "$running"
    exec 3>&-
    fail "$stop: the guards' test made no checkout that others may write into; make test said: $(tail -n 20 "$terminal")"
    continue
  fi
  if [ "$stop" = Ctrl-C ]; then
    printf '\003' >&3
    await 60 ended || fail "$stop: make test did not end within a minute; it said: $(tail -n 5 "$terminal")"
    # The tests, stopped, remove what they made, while the terminal stays.
    await 60 emptied
    left=$(find "$tmp" -mindepth 1 -maxdepth 2 -printf '%P (%u, mode %m) ')
    if [ -n "$left" ]; then
      fail "$stop: the stopped tests left in TMPDIR: $left; still running of the checkout's: $(pgrep -af -- "$folder")"
    fi
    printf '\n' >&3
  else
    # The terminal's shell, script's one child, leads the process group of
    # make test and all it started, at once.
    group=$(pgrep -P "$running")
    if ! [[ $group =~ ^[0-9]+$ ]] || ! kill -KILL -- "-$group"; then
      fail "$stop: cannot kill the terminal's shell and make test, a process group led by script's child ('$group')"
    fi
  fi
  await 10 terminal_gone || kill "$running"
  wait "$running"
  exec 3>&-
  said=$(tr -d '\r' < "$terminal")
  stopped=$(sed -n 's/^make test ended: exit status \([0-9]*\)$/\1/p' <<< "$said")
  if [ "$stop" = Ctrl-C ] && [ "${stopped:-0}" -eq 0 ]; then
    fail "$stop: make test did not stop (exit status ${stopped:-unknown}); it said: $(tail -n 5 <<< "$said")"
  elif [ "$stop" = SIGKILL ] && [ -n "$stopped" ]; then
    fail "$stop: make test was not killed, but ended with exit status $stopped"
  else
    echo "$stop: make test stopped during the set-up tests, after: $(grep -a -m 1 'Start .*setup\.' <<< "$said" | sed 's/^ *//')"
  fi
  left=$(open_in "$checkout/build")
  [ -z "$left" ] || fail "$stop: the stopped tests left in the checkout: $left"

  # make clean, then a build, as the same user.
  said=$(cd "$checkout" && make clean 2>&1 < /dev/null)
  status=$?
  if [ "$status" -ne 0 ]; then
    fail "$stop: make clean then: exit status $status: $said"
  else
    echo "$stop: make clean then: exit status 0"
  fi
  said=$(cd "$checkout" && make build PRESETS=host 2>&1 < /dev/null)
  status=$?
  if [ "$status" -ne 0 ]; then
    fail "$stop: make build after make clean: exit status $status: $(tail -n 5 <<< "$said")"
  else
    echo "$stop: make build after make clean: exit status 0"
  fi
done
finish

#!/bin/bash
# What every make command does before its work, shown with make clean, the
# one that needs no package, in checkouts of SOURCE_DIR's Makefile and
# tools/ of the script's own:
#   check_make_guards.sh SOURCE_DIR FOLDER
# - A build/ that root made stops another user at once, with one line that
#   says whose it is and what to do, and leaves build/ as it was; after
#   root's make clean, that user's make runs. (Where the tests do not run
#   as root, a build/ that links to the root folder stands for root's.)
# - A checkout whose path holds * or ? stops at once, naming the character,
#   and makes nothing.
# - A second make waits for the one that holds build/make.lock, saying
#   which it waits for, and then runs.
# - make clean empties the folder that a build link names, and keeps the
#   link; root's leaves a folder that is not the checkout owner's, and
#   gives the lock back to that owner. (Without root, no folder of
#   another's can be made: that case cannot run.)
# - A locked- rule run by hand is refused, and so is a lock file that is a
#   link.
# The checkouts lie in a folder of the system's, which nobody may read, in
# a scratch folder inside FOLDER otherwise.
set -u
source_dir=$1
here=$(dirname "$(realpath "$0")")
source "$here/../test-lib.sh"
make_scratch "$2"
[ -f "$source_dir/Makefile" ] || { echo "FAIL: no Makefile in $source_dir"; exit 1; }
source "$here/setup-lib.sh"

# A build/ that is another user's.
checkout=$person_scratch/person
copy_checkout "$checkout"
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody "$checkout"
  mkdir -p "$checkout/build/win32" && touch "$checkout/build/win32/osedition.exe"
else
  ln -s / "$checkout/build"
fi
# What a run that went ahead would change (a link to root's own folder, a
# person cannot change).
if [ -L "$checkout/build" ]; then
  before=$(readlink "$checkout/build")
  state() { readlink "$checkout/build"; }
else
  before=$(snapshot "$checkout/build")
  state() { snapshot "$checkout/build"; }
fi
started=$SECONDS
said=$(cd "$checkout" && "${as_person[@]}" make clean 2>&1 < /dev/null)
status=$?
if [ "$status" -eq 0 ]; then
  fail "root's build/: another user's make clean went ahead; said: $said"
elif [ "$(wc -l <<< "$said")" -ne 1 ] || ! grep -q 'build/ here belongs to root' <<< "$said" ||
     ! grep -qF 'sudo make clean' <<< "$said"; then
  fail "root's build/: not one line that says whose build/ it is and what to do: $said"
elif [ "$(state)" != "$before" ]; then
  fail "root's build/: build/ was changed"
elif [ $((SECONDS - started)) -gt 5 ]; then
  fail "root's build/: took $((SECONDS - started)) s to stop"
else
  echo "root's build/: another user stops at once: $said"
fi
if [ "$(id -u)" -eq 0 ]; then
  said=$(cd "$checkout" && make clean 2>&1 && "${as_person[@]}" make clean 2>&1 < /dev/null) ||
    fail "root's build/: after root's make clean, the other user's make clean failed: $said"
  [ -z "$(find "$checkout/build" ! -user nobody)" ] ||
    fail "root's build/: root's make clean left files of root's in build/"
  echo "root's build/: after root's make clean, the other user's make runs"
fi

# Characters that no command can build with.
for character in '*' '?'; do
  checkout="$scratch/path with $character in it"
  copy_checkout "$checkout"
  said=$(cd "$checkout" && make clean 2>&1 < /dev/null)
  status=$?
  if [ "$status" -eq 0 ] || ! grep -qF "holds the character $character:" <<< "$said"; then
    fail "a path with $character: exit status $status, said: $said"
  elif [ -e "$checkout/build" ]; then
    fail "a path with $character: made build/ before it stopped"
  else
    echo "a path with $character: stops at once: $said"
  fi
done

# The lock, held by another run for a second and a half.
checkout=$scratch/locked
copy_checkout "$checkout"
mkdir "$checkout/build" && touch "$checkout/build/left-by-a-build"
echo "make test (process 1, started 00:00:00)" > "$checkout/build/make.lock"
flock "$checkout/build/make.lock" sleep 1.5 &
holder=$!
sleep 0.2
said=$(cd "$checkout" && make clean 2>&1 < /dev/null)
status=$?
if kill -0 "$holder" 2>/dev/null; then
  fail "a held lock: make clean ended before the run that holds the lock"
elif [ "$status" -ne 0 ] || [ -e "$checkout/build/left-by-a-build" ]; then
  fail "a held lock: make clean did not run once the lock was free (exit status $status): $said"
elif ! grep -qF 'make clean waits for the other make run in this checkout to finish: make test (process 1, started 00:00:00)' <<< "$said"; then
  fail "a held lock: make clean does not say what it waits for: $said"
else
  echo "a held lock: $said; then it ran"
fi
wait "$holder"

# A build link.
checkout=$scratch/linked
copy_checkout "$checkout"
mkdir -p "$scratch/elsewhere/win32" && touch "$scratch/elsewhere/win32/osedition.exe"
ln -s "$scratch/elsewhere" "$checkout/build"
said=$(cd "$checkout" && make clean 2>&1 < /dev/null)
status=$?
left=$(find "$scratch/elsewhere" -mindepth 1 ! -name make.lock -printf '%P ')
if [ "$status" -ne 0 ] || [ -n "$left" ] || [ ! -L "$checkout/build" ]; then
  fail "a build link: exit status $status, left ${left:-nothing} in the folder it names, the link ${checkout}/build $([ -L "$checkout/build" ] && echo kept || echo gone); said: $said"
else
  echo "a build link: make clean emptied the folder it names and kept the link"
fi
# A locked- rule run by hand, without the lock, even where it names a
# command as holding it: refused, and nothing removed.
checkout=$scratch/by-hand
copy_checkout "$checkout"
mkdir "$checkout/build" && touch "$checkout/build/left-by-a-build"
for arguments in "locked-clean" "locked-clean lock_held_by=clean"; do
  # shellcheck disable=SC2086 # one argument a word
  said=$(cd "$checkout" && make $arguments 2>&1 < /dev/null)
  status=$?
  if [ "$status" -eq 0 ] || [ ! -e "$checkout/build/left-by-a-build" ] ||
     ! grep -qF 'which take the checkout'"'"'s lock: make clean' <<< "$said"; then
    fail "make $arguments without the lock: exit status $status, said: $said"
  else
    echo "make $arguments without the lock: refused, nothing removed"
  fi
done

# A lock file that is a link: refused, and what it names left as it was.
checkout=$scratch/lock-link
copy_checkout "$checkout"
mkdir "$checkout/build" && echo "someone's" > "$scratch/someones-file" &&
  ln -s "$scratch/someones-file" "$checkout/build/make.lock"
said=$(cd "$checkout" && make clean 2>&1 < /dev/null)
status=$?
if [ "$status" -eq 0 ] || [ "$(cat "$scratch/someones-file")" != "someone's" ] ||
   ! grep -q 'make.lock is not a file of its own' <<< "$said"; then
  fail "a lock file that is a link: exit status $status, the file it names holds '$(cat "$scratch/someones-file")', said: $said"
else
  echo "a lock file that is a link: refused, the file it names left as it was"
fi

# Root's make clean through a build link, in another user's checkout: it
# leaves a folder that is not the checkout owner's, and gives the lock of
# one that is back to that owner.
if [ "$(id -u)" -ne 0 ]; then
  skip "root's make clean through a build link: no folder of another user's can be made here without root"
fi
checkout=$person_scratch/root-through-link
copy_checkout "$checkout"
chown -R nobody "$checkout"
mkdir -p "$person_scratch/roots-folder" && echo keep > "$person_scratch/roots-folder/notes"
ln -s "$person_scratch/roots-folder" "$checkout/build"
said=$(cd "$checkout" && make clean 2>&1 < /dev/null)
status=$?
if [ "$status" -eq 0 ] || [ "$(cat "$person_scratch/roots-folder/notes" 2>/dev/null)" != keep ]; then
  fail "root's make clean through a link to a folder of root's, in nobody's checkout: exit status $status, said: $said"
else
  echo "root's make clean through a link to a folder that is not the checkout owner's: refused, the folder left: $said"
fi
rm "$checkout/build"
mkdir -p "$person_scratch/persons-folder" && chown nobody "$person_scratch/persons-folder"
ln -s "$person_scratch/persons-folder" "$checkout/build" && chown -h nobody "$checkout/build"
said=$(cd "$checkout" && make clean 2>&1 && "${as_person[@]}" make clean 2>&1 < /dev/null)
status=$?
if [ "$status" -ne 0 ] || [ "$(stat -c %U "$person_scratch/persons-folder/make.lock")" != nobody ]; then
  fail "root's make clean through a link to nobody's folder: exit status $status, the lock belongs to $(stat -c %U "$person_scratch/persons-folder/make.lock"); said: $said"
else
  echo "root's make clean through a link to the checkout owner's folder: the lock given back, and the owner's make runs"
fi
finish

#!/bin/bash
# What every make command does before its work, shown with make clean, the
# one that needs no package, in checkouts of SOURCE_DIR's Makefile and
# tools/ of the script's own:
#   check_make_guards.sh SOURCE_DIR
# - In a checkout of another user's, every command stops at once with one
#   line that says whose checkout it is, and changes nothing: root in a
#   person's checkout, and a person in root's. Root's make stops so even
#   while another run holds the person's lock, and once that is a link of
#   the person's to a file of root's, which is left as it was.
# - A person's checkout that holds another user's file, in build/ say,
#   stops the command at once, naming it and whose it is, and is left as
#   it was.
# - A build that is a link stops every command at once, make clean too,
#   and leaves the folder it names as it was, a shared folder that holds
#   other users' files say.
# - Root's make stops at once, saying how to make a plain clone (git clone
#   --no-local), where another user could change what it runs or reads: a
#   folder or file of the checkout, .git included, that others may write
#   into, or of another user's, or whose owner cannot be told (in a user
#   namespace); a folder on its way from / that others may write into;
#   what git reaches through .git other than a plain clone's .git folder (a
#   link, a gitdir: file, alternates, an included configuration, a
#   config.worktree, another user's objects, as a local clone of another
#   user's repository holds). The clone it advises from another user's
#   repository goes ahead, and no variable of git's in the environment
#   reaches what root's make runs.
#   It stops so too where the script that looks at the folders cannot run,
#   or tells nothing, and does not run it where others could change it
#   (tools/ open, or a link). A plain clone of root's goes ahead.
# - Where what another user could change lies inside build/ alone, as a
#   test cut short by Ctrl-C could leave it, root's make stops, naming make
#   clean, and make clean empties build/.
# - No verdict of a guard can be given on make's command line or in the
#   environment (make -e, MAKEFLAGS): root's make still stops, and still
#   waits for the lock that another run holds.
# - Values given to make, on its command line and in the environment,
#   reach the script as data, as written.
# - A checkout whose path holds * or ? stops at once, naming the character,
#   and makes nothing; so does one whose path holds a control character,
#   a line break at its end say, which a shell would drop.
# - A second make waits for the one that holds build/make.lock, saying
#   which it waits for (the line the holder wrote), and then runs. It
#   writes its own line through the descriptor that holds the lock, which
#   no one else may read: a link put in the lock's place meanwhile takes
#   nothing.
# - make clean leaves a mount point in build/ as it is, with all it holds,
#   and names it; it removes nothing where it cannot read the mounts.
# The checkouts lie in a scratch folder outside SOURCE_DIR's checkout (in
# TMPDIR): they hold other users' files and folders that others may write
# into, which root's make refuses in a checkout, and a Ctrl-C must not
# leave there. Where the tests run as root, the other user is nobody, in
# checkouts in a folder of the system's that nobody may enter only for its
# own runs. Otherwise root is the tester in a user namespace (as-root.sh),
# in a / of its own; and a checkout of root's is a folder of the system's,
# where make runs with this Makefile.
set -u
source_dir=$1
here=$(dirname "$(realpath "$0")")
source "$here/../test-lib.sh"
make_scratch "${TMPDIR:-/tmp}"
[ -f "$source_dir/Makefile" ] || { echo "FAIL: no Makefile in $source_dir"; exit 1; }
source "$here/setup-lib.sh"
# as_root's namespaces are made at its first command, which takes seconds:
# before any of the commands that must stop at once.
[ ${#as_root[@]} -eq 0 ] || "${as_root[@]}" true || exit 1

# stops NAME LINE WATCHED COMMAND...: COMMAND must stop within 5 s with a
# status other than 0, saying one line that holds LINE, and leave the path
# WATCHED (a file, a folder, or nothing) as it was.
stops() {
  local name=$1 line=$2 watched=$3 before said status started=$SECONDS
  shift 3
  before=$(snapshot "$watched")
  said=$("$@" 2>&1 < /dev/null)
  status=$?
  if [ "$status" -eq 0 ]; then
    fail "$name: went ahead; said: $said"
  elif [ "$(wc -l <<< "$said")" -ne 1 ] || ! grep -a -qF -- "$line" <<< "$said"; then
    fail "$name: not one line that says '$line': $said"
  elif [ "$(snapshot "$watched")" != "$before" ]; then
    fail "$name: $watched was changed"
  elif [ $((SECONDS - started)) -gt 5 ]; then
    fail "$name: took $((SECONDS - started)) s to stop"
  else
    echo "$name: stops at once: $said"
  fi
}

# hold_until LOCK FILE: holds the lock LOCK, as another run would, until
# FILE appears, for 10 s at most.
hold_until() {
  # shellcheck disable=SC2016 # the loop is the sh's, on its own $0
  flock "$1" sh -c 'i=0; while [ ! -e "$0" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done' "$2"
}

commands=("" deps test build run bench fuzz lint release clean)
if [ "$(id -u)" -eq 0 ]; then
  # While root makes, writes or chowns in person_scratch, nobody cannot
  # enter it: nobody's checkout is nobody's by its owner alone. It is
  # opened to nobody only for nobody's own runs, once root has made all
  # that they need; from then on root only reads there, and removes it at
  # the end.
  chmod 700 "$person_scratch"
  # Root in nobody's checkout, every command; nobody in root's.
  persons=$person_scratch/person
  copy_checkout "$persons"
  chown -R nobody "$persons"
  for command in "${commands[@]}"; do
    # shellcheck disable=SC2086 # no command, or one
    stops "root's make ${command:-(no command)} in nobody's checkout" \
      "this checkout belongs to nobody: make here as nobody, or in a clone of your own (make deps as root in a checkout of root's)" \
      "$persons" env -C "$persons" make $command
  done

  # Root's make while another run holds nobody's lock, and once the lock
  # is a link of nobody's to a file of root's, as nobody could make it.
  echo "root's" > "$person_scratch/roots-file"
  mkdir "$persons/build" && : > "$persons/build/make.lock" &&
    chown nobody "$persons/build" "$persons/build/make.lock" || exit 1
  # The other run holds it until the file done appears.
  hold_until "$persons/build/make.lock" "$person_scratch/done" &
  holder=$!
  sleep 0.3
  stops "root's make clean while another run holds nobody's lock" "this checkout belongs to nobody" \
    "$person_scratch/roots-file" env -C "$persons" make clean
  ln -sf "$person_scratch/roots-file" "$persons/build/make.lock" &&
    chown -h nobody "$persons/build/make.lock" || exit 1
  stops "root's make clean once nobody's lock is a link to a file of root's" \
    "this checkout belongs to nobody" "$person_scratch/roots-file" env -C "$persons" make clean
  kill -0 "$holder" 2>/dev/null ||
    fail "root's make clean in nobody's checkout waited for the lock"
  touch "$person_scratch/done"
  wait "$holder"
  [ "$(cat "$person_scratch/roots-file")" = "root's" ] ||
    fail "the file of root's that nobody's lock links to was changed"
  rm "$persons/build/make.lock"

  # Nobody's runs: in root's checkout, and in nobody's, whose build/ holds
  # files of root's, as an older osedition left them.
  roots=$person_scratch/root
  copy_checkout "$roots"
  mkdir -p "$persons/build/win32" && touch "$persons/build/win32/osedition.exe" || exit 1
  chmod 755 "$person_scratch"
  stops "nobody's make clean in root's checkout" \
    "this checkout belongs to root: make here as root, or in a clone of your own" \
    "$roots" "${as_person[@]}" env -C "$roots" make clean
  stops "nobody's make clean where build/ holds files of root's" \
    "./build/win32 belongs to root: make works only in a checkout whose files are all yours" "$persons/build" \
    "${as_person[@]}" env -C "$persons" make clean
  chmod 700 "$person_scratch"
else
  # A folder of the system's stands for root's checkout; in a user
  # namespace of the tester's, where the tester is root, for nobody's.
  checkout=$scratch/mine
  copy_checkout "$checkout"
  for command in "${commands[@]}"; do
    # shellcheck disable=SC2086 # no command, or one
    stops "make ${command:-(no command)} in root's checkout (/)" \
      "this checkout belongs to root: make here as root, or in a clone of your own (make deps as root in a checkout of root's)" \
      /build env -C / make -f "$checkout/Makefile" $command
  done
  stops "root's make clean in nobody's checkout (/, in a user namespace)" \
    "this checkout belongs to nobody: make here as nobody, or in a clone of your own" \
    /build unshare --map-root-user env -C / make -f "$checkout/Makefile" clean
fi

# Root's checkout that holds a file or folder of another user's, who could
# change it: nobody's where the tests run as root; otherwise a file or
# folder of the system's mounted on it, whose owner cannot be told in a user
# namespace. An object of git's too, as a local clone of another user's
# repository holds it, hard-linked.
roots_refusal="root makes only in a plain clone of root's that no other user can change, and here"
advised_clone=(git clone --no-local -u "git -c 'safe.directory=*' upload-pack")
plain_clone="make one elsewhere, in a folder of root's, with git clone --no-local, and from another user's repository with git clone --no-local -u \"git -c 'safe.directory=*' upload-pack\""
for foreign_path in tools/ensure-packages.sh tools/wine .git/objects/pack/pack-1.pack; do
  checkout=$scratch/foreign-${foreign_path//\//-}
  copy_checkout "$checkout"
  mkdir -p "$checkout/.git/objects/pack" && touch "$checkout/.git/objects/pack/pack-1.pack" || exit 1
  whole=$(realpath "$checkout/$foreign_path")
  if [ ${#as_person[@]} -ne 0 ]; then
    chown nobody "$checkout/$foreign_path" || exit 1
    stops "root's make clean where $foreign_path is nobody's" \
      "$roots_refusal $whole belongs to nobody: $plain_clone" "$checkout" env -C "$checkout" make clean
  else
    system_path=/etc/passwd
    [ ! -d "$checkout/$foreign_path" ] || system_path=/usr
    # shellcheck disable=SC2016 # for the shell in the namespace
    stops "root's make clean where $foreign_path is the system's, whose owner cannot be told" \
      "$roots_refusal changeable-by-others.sh: cannot tell whose $whole is" "$checkout" \
      "${as_root[@]}" unshare --mount bash -c 'mount --bind "$2" "$1/$3" && env -C "$1" make clean' \
      _ "$checkout" "$system_path" "$foreign_path"
  fi
done

# A checkout of root's in a sticky folder of another user's, who could
# rename it: in a user namespace, where that user shows as nobody, as the
# system's folders do, the owner cannot be told, and root's make stops. (As
# the tester, the first such folder is /, root's.)
if [ ${#as_person[@]} -ne 0 ]; then
  mkdir -m 1777 "$scratch/nobodys-sticky" && chown nobody "$scratch/nobodys-sticky" || exit 1
  checkout=$scratch/nobodys-sticky/checkout
  stranger=$(realpath "$scratch/nobodys-sticky")
else
  checkout=$scratch/in-a-namespace
  stranger=/
fi
copy_checkout "$checkout"
stops "root's make clean in a user namespace, in a folder of another user's" \
  "$roots_refusal changeable-by-others.sh: cannot tell whose $stranger is" "$checkout" \
  unshare --map-root-user env -C "$checkout" make clean

# Root's checkout whose repository git reaches otherwise than through a
# plain clone's .git folder: what git reads there, another user may change.
elsewhere=$scratch/elsewhere.git
git_here() { GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null git "$@"; }
git_here init -q --bare "$elsewhere" || exit 1
# name|the command that makes it so, in the checkout, a repository|what
#   root's make says (CHECKOUT: the checkout's path; ELSEWHERE: the
#   repository elsewhere)
cases=(
  ".git a link|rm -rf .git && ln -s \"\$1\" .git|CHECKOUT/.git is a link to ELSEWHERE, not a plain clone's .git folder"
  ".git a gitdir: file|rm -rf .git && echo \"gitdir: \$1\" > .git|CHECKOUT/.git is a file, 'gitdir: ELSEWHERE' (a worktree's or a submodule's)"
  "alternates|echo \"\$1/objects\" > .git/objects/info/alternates|CHECKOUT/.git/objects/info/alternates names another repository"
  "a commondir|echo \"\$1\" > .git/commondir|CHECKOUT/.git/commondir names another repository"
  "include.path|git config include.path \"\$1/config\"|CHECKOUT/.git/config includes another file"
  "includeIf|git config 'includeIf.gitdir:/.path' \"\$1/config\"|CHECKOUT/.git/config includes another file"
  "config.worktree|git config extensions.worktreeConfig true && git config --worktree include.path \"\$1/config\"|CHECKOUT/.git/config.worktree holds settings that git reads beside CHECKOUT/.git/config"
  "core.fsmonitor|git config core.fsmonitor \"\$1/hooks/fsmonitor\"|CHECKOUT/.git/config sets core.fsmonitor, which a plain clone's configuration does not"
  "core.hooksPath|git config core.hooksPath \"\$1/hooks\"|CHECKOUT/.git/config sets core.hookspath, which a plain clone's configuration does not"
  "core.worktree|git config core.worktree \"\$1\"|CHECKOUT/.git/config sets core.worktree, which a plain clone's configuration does not"
  "a repository within|mkdir -p tools/sub && echo \"gitdir: \$1\" > tools/sub/.git|CHECKOUT/tools/sub/.git is the .git of a repository within this one"
  "a repository within, its .git in capitals|mkdir -p tools/sub && echo \"gitdir: \$1\" > tools/sub/.GIT|CHECKOUT/tools/sub/.GIT is the .git of a repository within this one"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name making must_say <<< "$case"
  checkout=$scratch/git-${name//[^a-zA-Z]/-}
  copy_checkout "$checkout"
  git_here init -q "$checkout" && env -C "$checkout" GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null \
    bash -c "$making" _ "$elsewhere" || exit 1
  must_say=${must_say//CHECKOUT/$(realpath "$checkout")}
  stops "root's make clean where $name" "$roots_refusal ${must_say//ELSEWHERE/$elsewhere}" \
    "$checkout" "${as_root[@]}" env -C "$checkout" make clean
done

# A plain clone of root's goes ahead: a local clone too, whose objects git
# hard-links to the repository's, root's. Where the tests run as root, a
# local clone of nobody's repository holds nobody's objects, and stops
# root's make, saying how to make a plain one; which then goes ahead.
source_repository=$scratch/source
copy_checkout "$source_repository"
git_here init -q "$source_repository" && git_here -C "$source_repository" add -A &&
  git_here -C "$source_repository" -c user.name=tester -c user.email=tester@invalid commit -q -m checkout ||
  exit 1
# goes_ahead NAME CHECKOUT: root's make clean in CHECKOUT exits 0.
goes_ahead() {
  local said status
  said=$("${as_root[@]}" env -C "$2" make clean 2>&1 < /dev/null)
  status=$?
  if [ "$status" -ne 0 ]; then
    fail "$1: root's make clean stopped (exit status $status): $said"
  else
    echo "$1: root's make clean goes ahead"
  fi
}
# Links in build/ to what no other user can change, as the Wine prefix's
# (to /, to root's home folder, to a serial port), to a file of root's, and
# through a link of root's (as /root may be one), leave a plain clone so:
# the guard itself says none, as make clean, which goes ahead for a
# finding inside build/ too, could not show. Where the tests run as root,
# links to ports in /dev too, one of them not there; in a user namespace,
# /dev's owner cannot be told.
checkout=$scratch/links-as-wine-makes
copy_checkout "$checkout"
prefix=$checkout/build/wine-prefix
mkdir -p "$prefix/dosdevices" "$prefix/drive_c/users/root" "$scratch/roots-home" &&
  echo "root's" > "$scratch/roots-file" &&
  ln -s / "$prefix/dosdevices/z:" && ln -s ../drive_c "$prefix/dosdevices/c:" &&
  ln -s roots-home "$scratch/roots-home-link" &&
  ln -s "$scratch/roots-home-link" "$prefix/drive_c/users/root/Desktop" &&
  ln -s "$scratch/roots-file" "$prefix/drive_c/users/root/notes" || exit 1
if [ ${#as_person[@]} -ne 0 ]; then
  ln -s /dev/null "$prefix/dosdevices/com1" && ln -s /dev/no-such-port "$prefix/dosdevices/com2" || exit 1
fi
said=$("${as_root[@]}" bash -p "$checkout/tools/changeable-by-others.sh" --within "$checkout" --apart build 2>&1)
if [ "$said" != none ]; then
  fail "the guard in a clone whose build/ holds links to what no other user can change: $said"
else
  echo "the guard in a clone whose build/ holds links to what no other user can change: none"
fi

# A clone's settings that name nothing (its tags not fetched, who commits,
# how pull merges) leave it a plain clone.
checkout=$scratch/git-settings-that-name-nothing
copy_checkout "$checkout"
{ git_here -C "$checkout" config remote.origin.url "$elsewhere" &&
    git_here -C "$checkout" config remote.origin.tagopt --no-tags &&
    git_here -C "$checkout" config user.name root &&
    git_here -C "$checkout" config user.email root@invalid &&
    git_here -C "$checkout" config pull.rebase false &&
    git_here -C "$checkout" config pull.ff only &&
    git_here -C "$checkout" config gc.auto 0; } || exit 1
goes_ahead "a clone whose settings name nothing" "$checkout"
for clone in --local --no-local; do
  "${as_root[@]}" env GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null \
    git clone -q "$clone" "$source_repository" "$scratch/clone$clone" || exit 1
  goes_ahead "a clone of root's (git clone $clone)" "$scratch/clone$clone"
done
# The guard reads .git/config with none of git's variables: one in root's
# environment that git cannot take changes nothing of its verdict.
said=$("${as_root[@]}" env -C "$scratch/clone--no-local" GIT_CONFIG_COUNT=not-a-number \
  make clean 2>&1 < /dev/null) ||
  fail "root's make clean in a plain clone, with GIT_CONFIG_COUNT=not-a-number: stopped: $said"
if [ ${#as_person[@]} -ne 0 ]; then
  chown -R nobody "$source_repository" || exit 1
  # git trusts another user's repository only where its global
  # configuration says so: so a local clone of it came about. The clone
  # that root's make advises trusts it for the one upload-pack alone, to
  # which git clone gives no configuration of its own command line.
  printf '[safe]\n\tdirectory = *\n' > "$scratch/trusting.gitconfig"
  GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=$scratch/trusting.gitconfig \
    git clone -q --local "$source_repository" "$scratch/nobodys--local" || exit 1
  GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null \
    "${advised_clone[@]}" -q "$source_repository" "$scratch/nobodys--no-local" ||
    fail "the clone that root's make advises failed: ${advised_clone[*]}"
  found=$(find "$scratch/nobodys--local/.git/objects" -type f -user nobody -print -quit)
  stops "root's make clean in a local clone of nobody's repository" \
    "$roots_refusal $found belongs to nobody: $plain_clone" "$scratch/nobodys--local" \
    env -C "$scratch/nobodys--local" make clean
  goes_ahead "a clone of nobody's repository as root's make advises" "$scratch/nobodys--no-local"
fi

# Root's git reads the checkout's .git alone: no variable of git's in the
# environment, which would take it to another repository or configuration,
# reaches what root's make runs, nor a global configuration that HOME or
# XDG_CONFIG_HOME name (su without - keeps a person's XDG_CONFIG_HOME),
# which could name a program for git to run; here tools/lint.sh, made to
# write down its environment and to list the files as make lint does,
# where the global configurations name a monitor (core.fsmonitor) that
# notes it ran.
checkout=$scratch/git-variables
copy_checkout "$checkout"
settings=$scratch/someones-settings
mkdir -p "$settings/git" || exit 1
# shellcheck disable=SC2016 # for the script written
printf '#!/bin/sh\ntouch "$(dirname "$0")/monitor-ran"\n' > "$settings/monitor" &&
  chmod 755 "$settings/monitor" "$settings" "$settings/git" &&
  printf '[core]\n\tfsmonitor = %s\n' "$settings/monitor" | tee "$settings/git/config" > "$settings/.gitconfig" ||
  exit 1
# shellcheck disable=SC2016 # for the script written
printf '#!/bin/bash\ncd "$(dirname "$0")/.." && env > given-environment && git ls-files --others --exclude-standard\n' \
  > "$checkout/tools/lint.sh" || exit 1
said=$("${as_root[@]}" env -C "$checkout" GIT_DIR="$elsewhere" GIT_WORK_TREE="$checkout" \
  GIT_CONFIG_COUNT=1 GIT_CONFIG_KEY_0=core.fsmonitor GIT_CONFIG_VALUE_0=false \
  HOME="$settings" XDG_CONFIG_HOME="$settings" make lint 2>&1 < /dev/null)
if [ ! -f "$checkout/given-environment" ]; then
  fail "root's make lint with git's variables set: tools/lint.sh did not run: $said"
elif grep -a -E '^GIT_(DIR|WORK_TREE|CONFIG_COUNT|CONFIG_KEY_0|CONFIG_VALUE_0)=' "$checkout/given-environment"; then
  fail "root's make lint passed the variables above, of git's, to tools/lint.sh"
elif [ -e "$settings/monitor-ran" ]; then
  fail "root's make lint: git ran the monitor that a global configuration of HOME's or XDG_CONFIG_HOME's names"
elif ! grep -a -qx 'Makefile' <<< "$said"; then
  fail "root's make lint: git did not list the checkout's files: $said"
else
  echo "root's make lint passes none of git's variables to what it runs, and its git reads no global configuration"
fi

# Root's checkout where others may write into a folder or file of it: they
# could change what root's make runs, swap a name in build/ for a link, or
# put a hook in .git, which git runs. A link's own mode (777) means nothing.
# path|its mode
cases=(".|757" "build|775" "tools|777" "tools/ensure-packages.sh|757" ".git/hooks|777")
for case in "${cases[@]}"; do
  IFS='|' read -r open_path mode <<< "$case"
  checkout=$scratch/open-${open_path//\//-}
  copy_checkout "$checkout"
  mkdir -p "$checkout/build/host" "$checkout/.git/hooks" && touch "$checkout/build/host/CMakeCache.txt" &&
    ln -s ../../tools "$checkout/build/host/link" && chmod "$mode" "$checkout/$open_path" || exit 1
  whole=$(realpath "$checkout/$open_path")
  stops "root's make clean where $open_path has mode $mode" \
    "$roots_refusal $whole may be written into by others (mode $mode): $plain_clone" "$checkout" \
    "${as_root[@]}" env -C "$checkout" make clean
done

# What another user could change inside build/ alone, as a test cut short
# by Ctrl-C could leave it there: a folder that others may write into,
# with a link in it; where the tests run as root, a file of nobody's. Root's
# make stops, naming make clean; make clean empties build/, but for its
# lock; then root's make goes ahead.
# the path in build/|its mode, its owner, or the path that a link there
#   leads to, outside the checkout
cases=("host/tests/open|777" "host|link:$scratch/open-folder" "host/tests/through|link:$scratch/open-folder/a-link/etc"
       "host/tests/by-drive-z|link:../../wine-prefix/dosdevices/z:$scratch/open-folder"
       "host/tests/into-proc|link:/proc/self/root/etc")
[ ${#as_person[@]} -eq 0 ] || cases+=("win32/osedition.exe|nobody")
mkdir -m 777 "$scratch/open-folder" && chmod 777 "$scratch/open-folder" &&
  echo keep > "$scratch/open-folder/keep-me" && ln -s / "$scratch/open-folder/a-link" || exit 1
for case in "${cases[@]}"; do
  IFS='|' read -r inside made <<< "$case"
  checkout=$scratch/inside-build-${inside//\//-}
  copy_checkout "$checkout"
  # Beside what the case makes, the Wine prefix's drive Z:, a link to /.
  mkdir -p "$checkout/build/$(dirname "$inside")" "$checkout/build/wine-prefix/dosdevices" &&
    ln -s / "$checkout/build/wine-prefix/dosdevices/z:" || exit 1
  if [ "$made" = nobody ]; then
    touch "$checkout/build/$inside" && chown nobody "$checkout/build/$inside" || exit 1
    why="belongs to nobody"
  elif [[ $made == link:* ]]; then
    ln -s "${made#link:}" "$checkout/build/$inside" || exit 1
    open=$(realpath "$scratch/open-folder")
    case $made in
      */a-link/etc) why="is a link, and on its way $open/a-link sits in $open, which others may write into (mode 777)" ;;
      link:/proc/*) why="is a link, and on its way lies /proc, whose links are not paths" ;;
      *) why="is a link, and on its way $open, where it leads, may be written into by others (mode 777)" ;;
    esac
  else
    mkdir -m "$made" "$checkout/build/$inside" && chmod "$made" "$checkout/build/$inside" &&
      ln -s / "$checkout/build/$inside/link" || exit 1
    why="may be written into by others (mode $made)"
  fi
  whole=$(realpath "$checkout/build")/$inside
  stops "root's make build where build/$inside $why" \
    "root makes only where no other user can change what it runs, and here, inside build/, $whole $why: make clean empties build/, then make again" \
    "$checkout" "${as_root[@]}" env -C "$checkout" make build
  said=$("${as_root[@]}" env -C "$checkout" make clean 2>&1 < /dev/null)
  status=$?
  left=$(find "$checkout/build" -mindepth 1 -printf '%P ')
  if [ "$status" -ne 0 ] || [ "$left" != "make.lock " ]; then
    fail "root's make clean where build/$inside $why: exit status $status, build/ holds: $left; said: $said"
  else
    echo "root's make clean where build/$inside $why: emptied build/ but for its lock"
    goes_ahead "then" "$checkout"
  fi
done
[ -f "$scratch/open-folder/keep-me" ] ||
  fail "root's make clean emptied the folder outside the checkout that a link in build/ led to"

# No verdict of a guard can be given to make, on its command line, in the
# environment (with make -e) or in MAKEFLAGS: in root's checkout where
# others may write into a file, root's make stops still; so it does where
# it is given the shell's flags, a function of the environment that the
# guard's commands would call, or a makefile to read first; and where what
# lies inside build/ alone lets make clean through, no other command is let
# through as make clean.
checkout=$scratch/verdicts
copy_checkout "$checkout"
chmod 757 "$checkout/tools/ensure-packages.sh" || exit 1
whole=$(realpath "$checkout/tools/ensure-packages.sh")
: > "$scratch/empty.mk"
inside=$scratch/verdicts-inside-build
copy_checkout "$inside"
mkdir -p "$inside/build/host/open" && chmod 777 "$inside/build/host/open" || exit 1
# in the environment (one variable, or nothing)|make's words|the
#   checkout|what root's make says
open_file="$roots_refusal $whole may be written into by others (mode 757)"
open_inside="inside build/, $(realpath "$inside/build/host/open") may be written into by others (mode 777): make clean empties build/"
cases=(
  "changeable=none|-e clean|$checkout|$open_file"
  "|clean changeable=none|$checkout|$open_file"
  "MAKEFLAGS=changeable=none|clean|$checkout|$open_file"
  "BASH_FUNC_find%%=() { :; }|clean|$checkout|$open_file"
  "MAKEFILES=$scratch/empty.mk|clean|$checkout|make reads the makefiles that MAKEFILES names before this one"
  "|lint MAKECMDGOALS=clean|$inside|$open_inside"
  "MAKECMDGOALS=clean|lint|$inside|$open_inside"
)
for case in "${cases[@]}"; do
  IFS='|' read -r variable arguments folder must_say <<< "$case"
  read -ra arguments <<< "$arguments"
  environment=()
  [ -z "$variable" ] || environment=("$variable")
  stops "root's make ${arguments[*]}${variable:+, with $variable}" "$must_say" \
    "$folder" "${as_root[@]}" env -C "$folder" "${environment[@]}" make "${arguments[@]}"
done
# The shell's flags, given to make, that answer none where the guard's
# script is asked, and run every other command as it is.
# shellcheck disable=SC2016 # make and the shell expand them
shell_flags='-c '"'"'case $$1 in *changeable-by-others*) echo none;; *) eval "$$1";; esac'"'"' flags'
stops "root's make clean, given shell flags that answer for the guard" "$open_file" \
  "$checkout" "${as_root[@]}" env -C "$checkout" make clean ".SHELLFLAGS=$shell_flags"

# Root's checkout in a folder that others may write into: they could swap
# it for a folder of their own while root's make runs. The script that
# says so is run by bash, and its silence is no answer: where it is empty
# or missing, make stops too.
mkdir -m 0777 "$scratch/open"
open=$(realpath "$scratch/open")
# the script's state|the command that makes it so|what root's make says
#   (CHECKOUT: the checkout's path)
cases=(
  "as it is|:|$roots_refusal CHECKOUT sits in $open, which others may write into (mode 777)"
  "not executable|chmod -x tools/changeable-by-others.sh|$roots_refusal CHECKOUT sits in $open, which others may write into (mode 777)"
  "empty|: > tools/changeable-by-others.sh|$roots_refusal tools/changeable-by-others.sh told nothing:"
  "missing|rm tools/changeable-by-others.sh|tools/changeable-by-others.sh could not tell: find:"
)
for case in "${cases[@]}"; do
  IFS='|' read -r state making must_say <<< "$case"
  checkout=$open/checkout-${state// /-}
  copy_checkout "$checkout"
  env -C "$checkout" bash -c "$making" || exit 1
  stops "root's make clean in a folder that others may write into, its script $state" \
    "${must_say//CHECKOUT/$checkout}" "$checkout" \
    "${as_root[@]}" env -C "$checkout" make clean
done

# The script is a file of the checkout too, and root's make runs it only
# where no other user can change it: not where others may write into
# tools/, and so put there one of their own that says none and does what
# it likes (here, leaves a file in the checkout); not through a link tools
# to a folder elsewhere, another user's say.
checkout=$scratch/open-tools-script
copy_checkout "$checkout"
printf '#!/bin/bash\ntouch ran\necho none\n' > "$checkout/tools/changeable-by-others.sh" &&
  chmod 777 "$checkout/tools" || exit 1
stops "root's make clean where tools/ (mode 777) holds a script that says none" \
  "$roots_refusal $(realpath "$checkout/tools") may be written into by others (mode 777)" "$checkout" \
  "${as_root[@]}" env -C "$checkout" make clean
checkout=$scratch/linked-tools
copy_checkout "$checkout"
mv "$checkout/tools" "$scratch/tools-elsewhere" && ln -s "$scratch/tools-elsewhere" "$checkout/tools" || exit 1
stops "root's make clean where tools is a link" "$roots_refusal $(realpath "$checkout")/tools is a link" \
  "$checkout" "${as_root[@]}" env -C "$checkout" make clean

# Values given to make reach the script as data, as written: on make's
# command line, where make drops leading blanks, and in the environment,
# where it keeps them. A release.sh of the checkout's own prints what it
# was given.
checkout=$scratch/values
copy_checkout "$checkout"
# shellcheck disable=SC2016 # the variables are the written script's
printf '#!/bin/sh\nprintf "[%%s] [%%s] [%%s]" "$1" "$SIGN_KEY" "$SOURCE_DATE_EPOCH"\n' > "$checkout/tools/release.sh"
# shellcheck disable=SC2016 # a value that must stay as written
hostile='it'"'"'s $(shell touch ran) `touch ran` $$HOME'
# given NAME EXPECTED: release.sh printed EXPECTED (in said), and nothing
# of the values ran.
given() {
  if [ "$said" != "$2" ] || [ -e "$checkout/ran" ]; then
    fail "values $1: release.sh was given $said, expected $2$([ -e "$checkout/ran" ] && echo '; a command in a value ran')"
  else
    echo "values $1: given as written: $said"
  fi
}
said=$(cd "$checkout" &&
       make -s release DIST="$hostile" SIGN_KEY="$hostile" SOURCE_DATE_EPOCH="$hostile" 2>&1 < /dev/null)
given "on make's command line" "[$hostile] [$hostile] [$hostile]"
said=$(cd "$checkout" &&
       DIST="  two blanks $hostile" SIGN_KEY="$hostile" SOURCE_DATE_EPOCH="$hostile" make -s release 2>&1 < /dev/null)
given "in the environment" "[  two blanks $hostile] [$hostile] [$hostile]"

# A build link to a shared folder, which holds a folder named as a build's
# and a file of another user's (nobody's, where the tests run as root).
checkout=$scratch/linked
copy_checkout "$checkout"
shared=$person_scratch/shared
mkdir -p "$shared/win32" && echo keep > "$shared/notes" && chmod 1777 "$shared" || exit 1
[ ${#as_person[@]} -eq 0 ] || chown -h nobody "$shared/notes" || exit 1
ln -s "$shared" "$checkout/build"
stops "make clean where build is a link to a shared folder" "build here is a link to $shared" \
  "$shared" env -C "$checkout" make clean

# Characters that no command can build with.
for character in '*' '?'; do
  checkout="$scratch/path with $character in it"
  copy_checkout "$checkout"
  stops "a path with $character" "holds the character $character:" "$checkout" env -C "$checkout" make clean
done

# Control characters in the checkout's path, as root: a line break at its
# end, beside a checkout of the same name without it, which a shell that
# takes the path from a command would name instead; a line break within; a
# tab; \001 and DEL. Neither is changed, and no build/ is made.
control=$scratch/control
copy_checkout "$control/checkout"
for path in $'checkout\n' $'line\nbreak' $'a\ttab' $'start\001of-heading' $'delete\177'; do
  copy_checkout "$control/$path"
  stops "root's make clean in a checkout named ${path@Q}" \
    "osedition cannot be built in a folder whose path holds a control character" \
    "$control" "${as_root[@]}" env -C "$control/$path" make clean
done

# The lock, held by another run, which wrote its line as make does, until
# make clean says that it waits: make clean waits, and then runs; and so it
# does where it is given the lock's rule on its command line or in
# MAKEFLAGS, which might stand for taking the lock.
for given in "make clean" "make clean hold_lock=:" "env MAKEFLAGS=hold_lock=: make clean"; do
  checkout=$scratch/locked-${given//[^a-zA-Z]/-}
  copy_checkout "$checkout"
  mkdir "$checkout/build" && touch "$checkout/build/left-by-a-build"
  printf '%-79s\n' "make test (process 1, started 00:00:00)" > "$checkout/build/make.lock"
  chmod 644 "$checkout/build/make.lock"
  hold_until "$checkout/build/make.lock" "$checkout.done" &
  holder=$!
  sleep 0.2
  # shellcheck disable=SC2086 # the command is its words
  (cd "$checkout" && exec $given > "$checkout.said" 2>&1 < /dev/null) &
  waiter=$!
  for _ in $(seq 50); do
    grep -a -q 'waits: ' "$checkout.said" && break
    sleep 0.1
  done
  ran_while_held=$([ -e "$checkout/build/left-by-a-build" ] || echo yes)
  touch "$checkout.done"
  wait "$holder"
  wait "$waiter"
  status=$?
  said=$(cat "$checkout.said")
  holder_line=$(head -n 1 "$checkout/build/make.lock" | sed 's/ *$//')
  if [ -n "$ran_while_held" ]; then
    fail "a held lock, $given: emptied build/ while another run held the lock; said: $said"
  elif [ "$status" -ne 0 ] || [ -e "$checkout/build/left-by-a-build" ]; then
    fail "a held lock, $given: did not run once the lock was free (exit status $status): $said"
  elif [ "$said" != 'make clean waits: another make in this checkout holds build/make.lock: make test (process 1, started 00:00:00)' ]; then
    fail "a held lock, $given: does not say what it waits for: $said"
  elif ! [[ $holder_line =~ ^make\ clean\ \(process\ [0-9]+,\ started\ [0-9:]{8}\)$ ]]; then
    fail "a held lock, $given: did not write its own line over the holder's: '$holder_line'"
  elif [ "$(stat -c %a "$checkout/build/make.lock")" != 600 ]; then
    fail "a held lock, $given: others may read the lock, and so hold it (mode $(stat -c %a "$checkout/build/make.lock"))"
  else
    echo "a held lock, $given: $said; then it ran, and wrote: $holder_line; the lock is the owner's alone (mode 600)"
  fi
done

# The lock swapped for a link to another file while make clean waits for
# it: make writes its line through the descriptor it waited on, into the
# lock it then holds, and the file the link names is left as it was.
checkout=$scratch/swapped
copy_checkout "$checkout"
mkdir "$checkout/build" && : > "$checkout/build/make.lock"
echo "kept" > "$scratch/other-file"
hold_until "$checkout/build/make.lock" "$scratch/swapped-done" &
holder=$!
(cd "$checkout" && exec make clean > "$scratch/swapped-said" 2>&1 < /dev/null) &
waiter=$!
for _ in $(seq 50); do
  grep -a -q 'waits: ' "$scratch/swapped-said" && break
  sleep 0.1
done
mv "$checkout/build/make.lock" "$scratch/held-lock"
ln -s "$scratch/other-file" "$checkout/build/make.lock"
touch "$scratch/swapped-done"
wait "$holder"
wait "$waiter"
if ! grep -a -q 'waits: ' "$scratch/swapped-said"; then
  fail "a swapped lock: make clean did not wait for the lock: $(cat "$scratch/swapped-said")"
elif [ "$(cat "$scratch/other-file")" != kept ]; then
  fail "a swapped lock: make clean wrote into the file that the link in its place names: $(cat "$scratch/other-file")"
elif ! grep -a -q '^make clean (process' "$scratch/held-lock"; then
  fail "a swapped lock: make clean did not write its line into the lock it held"
else
  echo "a swapped lock: make clean wrote its line into the lock it held; the file that the link names is as it was"
fi

# make clean where folders are mounted in build/ (in a mount namespace of
# the test's own, as root): on build/keep, deeper, and on a folder whose
# name holds a blank, which the kernel's list of mounts writes as \040.
# Each is left as it is, with what it holds, and named; the folders on the
# way to one are kept, and the rest of build/ is removed.
checkout=$scratch/mounted
copy_checkout "$checkout"
mkdir -p "$checkout/build/keep" "$checkout/build/a/b/kept folder" "$checkout/build/host" "$scratch/bound" &&
  touch "$checkout/build/host/CMakeCache.txt" "$checkout/build/a/left" && echo kept > "$scratch/bound/file" || exit 1
# shellcheck disable=SC2016 # for the shell in the namespace
said=$("${as_root[@]}" unshare --mount bash -c 'for point in keep "a/b/kept folder"; do
         mount --bind "$2" "$1/build/$point" || exit 1
       done
       env -C "$1" make clean' _ "$checkout" "$scratch/bound" 2>&1 < /dev/null)
status=$?
left=$(find "$checkout/build" -mindepth 1 -printf '%P\n' | sort | paste -sd ,)
expected_left="a,a/b,a/b/kept folder,keep,make.lock"
expected_said="make clean: left build/a/b/kept folder as it is: a mount point (umount it, and make clean removes it)
make clean: left build/keep as it is: a mount point (umount it, and make clean removes it)"
if [ "$status" -ne 0 ] || [ "$(cat "$scratch/bound/file" 2>&1)" != kept ]; then
  fail "make clean with folders mounted in build/: exit status $status, the mounted folder's file: $(cat "$scratch/bound/file" 2>&1); said: $said"
elif [ "$left" != "$expected_left" ]; then
  fail "make clean with folders mounted in build/ left $left, expected $expected_left"
elif [ "$said" != "$expected_said" ]; then
  fail "make clean with folders mounted in build/ did not name them: $said"
else
  echo "make clean with folders mounted in build/: left their files and the folders on their way; said: $said"
fi

# make clean's script where it cannot read the mounts (an empty /proc, in
# a mount namespace; root's make stops before, as its guard's script then
# cannot run): it stops, and removes nothing.
checkout=$scratch/no-mounts
copy_checkout "$checkout"
mkdir -p "$checkout/build/host" && touch "$checkout/build/host/CMakeCache.txt" || exit 1
# shellcheck disable=SC2016 # for the shell in the namespace
said=$("${as_root[@]}" unshare --mount bash -c 'mount -t tmpfs none /proc && env -C "$1" tools/clean.sh' \
  _ "$checkout" 2>&1 < /dev/null)
status=$?
if [ "$status" -eq 0 ] || [ ! -e "$checkout/build/host/CMakeCache.txt" ] || [[ $said != *mountinfo* ]]; then
  fail "make clean where it cannot read the mounts: exit status $status, build/host: $(ls "$checkout/build/host" 2>&1); said: $said"
else
  echo "make clean where it cannot read the mounts: stops, and removes nothing: $said"
fi
finish

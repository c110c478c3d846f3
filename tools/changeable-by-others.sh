#!/bin/bash
# Says whether another user than this one and root could change a folder:
#   changeable-by-others.sh FOLDER
#   changeable-by-others.sh --within FOLDER [--apart NAME]
# The first form looks at FOLDER and each folder above it, up to /: one
# that belongs to another user, or that sits in a folder that others may
# write into and that is not sticky (in a sticky one, as /tmp is, only an
# entry's owner may move it), could be renamed or replaced.
# --within looks also at everything in FOLDER, which must all be this
# user's and, links aside (a link's own mode means nothing), not writable
# by others, with no link to a path outside FOLDER; and at how git reaches
# FOLDER's repository: a plain clone's alone, a .git folder with nothing
# that points outside it. Not FOLDER without .git (git would take a
# repository of a folder above), nor a .git link, nor a .git file
# (gitdir:, a worktree's or a submodule's), nor alternates
# (objects/info/alternates: another repository's objects, which git takes
# for its own), nor a commondir, nor a config.worktree beside its
# configuration, nor a configuration that holds any setting but those a
# plain clone's holds (the repository's format, its remotes' addresses,
# fetched refs and tags, its branches' upstreams) and a few that name
# nothing (who commits, how pull merges, gc.auto): a setting may include
# another file, or name a program for git to run (core.fsmonitor,
# core.hooksPath), or a work tree elsewhere, which another user may
# change; nor a .git within FOLDER (a submodule's .git file, a nested
# clone's), which git may follow.
# --apart NAME: what lies inside FOLDER/NAME, not NAME itself, is looked at
# last, and said with "NAME: " before it: where nothing else is found, the
# caller may act on it there alone (make clean empties build/). A link
# there may lead outside FOLDER (Wine's prefix has links to / and to the
# home folder), but only where no other user could change what it leads
# to, nor anything on its way there (see reaches); one whose owner cannot
# be told is said so there, as one that another user could change.
# Prints why for the first such path found, or "none" where there is none,
# and exits 0. Exits 2 where it cannot tell (inside NAME aside, as above),
# saying why on stderr: where FOLDER cannot be read, or its path holds a
# control character (a shell taking it from a command would drop a line
# break at its end, and so name another folder), or a path's owner cannot
# be told: in a user
# namespace, every user that it does not map shows as the same overflow
# user (nobody), root and a stranger alike, and so does that user where
# the namespace maps it.
# FOLDER is made whole with realpath first, so that no link is left on the
# way.
set -u
# stat names a file's type in the words of this locale; the verdicts are
# read in English.
export LC_ALL=C
within="" apart=""
[ "${1:-}" != --within ] || { within=1; shift; }
if [ -n "$within" ] && [ $# -eq 3 ] && [ "$2" = --apart ]; then
  apart=$3
  set -- "$1"
fi
if [ $# -ne 1 ] || [ -z "$1" ] || [[ $apart == */* || $apart == . || $apart == .. ]]; then
  echo "usage: changeable-by-others.sh FOLDER" >&2
  echo "       changeable-by-others.sh --within FOLDER [--apart NAME]" >&2
  exit 2
fi

# The overflow user, as whom every user shows that this user namespace does
# not map: unknown, whose files' owner cannot be told, but in the first
# user namespace, which maps every user to itself (0 0 4294967295), and
# where it is a user of its own, nobody.
read -r overflow < /proc/sys/kernel/overflowuid && [ -r /proc/self/uid_map ] || exit 2
unknown=$overflow
while read -r inside outside count; do
  if [ "$inside" = 0 ] && [ "$outside" = 0 ] && [ "$count" = 4294967295 ]; then
    unknown=""
  fi
done < /proc/self/uid_map

# unknown_owner PATH: stops, saying that PATH's owner cannot be told.
unknown_owner() {
  echo "changeable-by-others.sh: cannot tell whose $1 is: in this user namespace, every user it does not map shows as user $overflow, root and another user alike" >&2
  exit 2
}
# The system's folders are root's: the owner of /.
system=$(stat -c %u /) || exit 2
[ "$system" != "$unknown" ] || unknown_owner /

# whole PATH: sets folder to PATH made whole by realpath.
whole() {
  folder=$(realpath -e -- "$1" && echo .) || exit 2
  folder=${folder%$'\n.'}
  if [[ $folder == *[[:cntrl:]]* ]]; then
    echo "changeable-by-others.sh: the path of ${1@Q} holds a control character" >&2
    exit 2
  fi
}

# check_way FOLDER: FOLDER and each folder above it, up to /, with their
# owners and modes from one stat.
check_way() {
  local folder=$1 way=() owners=() names=() modes=() owner mode name count i
  while :; do
    way+=("$folder")
    [ "$folder" != / ] || break
    folder=${folder%/*}
    folder=${folder:-/}
  done
  while read -r owner mode name; do
    owners+=("$owner") modes+=("$mode") names+=("$name")
  done < <(stat -c '%u %a %U' -- "${way[@]}")
  count=${#way[@]}
  [ ${#owners[@]} -eq "$count" ] || exit 2
  for ((i = 0; i < count; i++)); do
    [ "${owners[i]}" != "$unknown" ] || unknown_owner "${way[i]}"
    if [ "${owners[i]}" != "$EUID" ] && [ "${owners[i]}" != "$system" ]; then
      echo "${way[i]} belongs to ${names[i]}"
      exit 0
    fi
    ((i + 1 < count)) || return 0
    mode=${modes[i + 1]}
    if (( (8#$mode & 8#022) != 0 && (8#$mode & 8#1000) == 0 )); then
      echo "${way[i]} sits in ${way[i + 1]}, which others may write into (mode $mode)"
      exit 0
    fi
  done
}

# check_repository FOLDER: how git reaches FOLDER's repository: through a
# .git folder with nothing that points outside it.
check_repository() {
  local git=$1/.git pointer status
  if [ ! -e "$git" ] && [ ! -L "$git" ]; then
    echo "$1 holds no .git, so git would take the repository of a folder above it, if any: not a clone"
    exit 0
  elif [ -L "$git" ]; then
    echo "$git is a link to $(readlink -- "$git"), not a plain clone's .git folder"
    exit 0
  elif [ ! -d "$git" ]; then
    echo "$git is a file, '$(head -c 200 -- "$git" | tr -cd '[:print:]')' (a worktree's or a submodule's), not a plain clone's .git folder"
    exit 0
  fi
  for pointer in objects/info/alternates commondir; do
    if [ -e "$git/$pointer" ] || [ -L "$git/$pointer" ]; then
      echo "$git/$pointer names another repository, whose files git reads as this one's"
      exit 0
    fi
  done
  # git reads it beside config, its includes too, where config turns on
  # extensions.worktreeConfig; no plain clone has one.
  if [ -e "$git/config.worktree" ] || [ -L "$git/config.worktree" ]; then
    echo "$git/config.worktree holds settings that git reads beside $git/config, which a plain clone has alone"
    exit 0
  fi
  # The settings a plain clone's configuration holds (its format, its
  # object format, its remotes' addresses, fetched refs and tags, its
  # branches' upstreams), and those that name nothing, as a container's
  # root may set them (who commits, how pull merges, gc.auto), and no
  # others: any other may name a program that git runs (core.fsmonitor, a
  # hook folder, a filter), a work tree elsewhere (core.worktree) or a file
  # it reads (include.path). Reading a configuration file runs nothing of
  # it; git is given no variable of the environment but PATH, none of its
  # own (GIT_DIR...), and names each setting, NUL-ended, as section.key, or
  # section.subsection.key (a remote's or a branch's, whose name may hold
  # dots).
  local names name
  names=$(env -i PATH="$PATH" GIT_CONFIG_NOSYSTEM=1 git config --file "$git/config" --no-includes \
            --name-only --null --list 2>/dev/null | tr '\0' '\n'; exit "${PIPESTATUS[0]}")
  status=$?
  if [ "$status" -ne 0 ]; then
    echo "changeable-by-others.sh: git cannot read $git/config (exit status $status)" >&2
    exit 2
  fi
  while IFS= read -r name; do
    [[ -z $name ||
       $name =~ ^core\.(repositoryformatversion|filemode|bare|logallrefupdates|symlinks|ignorecase|precomposeunicode)$ ||
       $name =~ ^extensions\.objectformat$ || $name =~ ^remote\..+\.(url|fetch|tagopt)$ ||
       $name =~ ^branch\..+\.(remote|merge)$ || $name =~ ^(user\.(name|email)|pull\.(rebase|ff)|gc\.auto)$ ]] &&
      continue
    if [[ $name =~ ^include(if\..*)?\.path$ ]]; then
      echo "$git/config includes another file (include.path or includeIf), which git reads as this repository's"
    else
      echo "$git/config sets ${name//[^[:print:]]/?}, which a plain clone's configuration does not: git may run or read what it names"
    fi
    exit 0
  done <<< "$names"
}

# check_within FOLDER [PRUNED]: the first path in FOLDER of another user's,
# or that others may write into; what lies inside FOLDER/PRUNED left out.
check_within() {
  local prune=() found uid path
  [ -z "${2:-}" ] || prune=(-path "./$2/*" -prune -o)
  # The owner's number, the path within FOLDER (empty for FOLDER itself,
  # and any character, a tab or a line break too), and why, parted by tabs.
  found=$(cd -- "$1" && find . "${prune[@]}" \
    \( ! -user "$EUID" -printf '%U\t%P\tbelongs to %u' -quit \) -o \
    \( ! -type l -perm /022 -printf '-\t%P\tmay be written into by others (mode %m)' -quit \)) || exit 2
  [ -n "$found" ] || return 0
  uid=${found%%$'\t'*}
  path=${found#*$'\t'}
  path=$1${path:+/}${path%$'\t'*}
  [ "$uid" != "$unknown" ] || unknown_owner "$path"
  echo "$path ${found##*$'\t'}"
  exit 0
}

# check_links FOLDER [PRUNED]: the first link in FOLDER to a path outside
# it; what lies inside FOLDER/PRUNED left out.
check_links() {
  local prune=() link target
  [ -z "${2:-}" ] || prune=(-path "./$2/*" -prune -o)
  while IFS= read -r -d '' link; do
    target=$(realpath -m -- "$1/$link" && echo .) || exit 2
    target=${target%$'\n.'}
    if [[ $target != "$1" && $target != "$1"/* ]]; then
      echo "$1/$link is a link to $(readlink -- "$1/$link"), outside $1"
      exit 0
    fi
  done < <(cd -- "$1" && find . "${prune[@]}" -type l -printf '%P\0')
}

# lstat_of PATH: sets owner, mode, name and kind to PATH's own (a link's,
# not what it leads to), read once a run: the links in build/ share most
# of their ways.
declare -A lstat_seen=()
lstat_of() {
  if [ -z "${lstat_seen[$1]+seen}" ]; then
    lstat_seen[$1]=$(stat -c '%u %a %U %F' -- "$1") || exit 2
  fi
  read -r owner mode name kind <<< "${lstat_seen[$1]}"
}

# reaches FOLDER TEXT: sets verdict to why another user could change what a
# link in FOLDER whose text is TEXT leads to, or to none. FOLDER is a
# folder whose way is known to be sound (one of the checkout's). TEXT is
# walked from there, or from / where it begins so, a part at a time, as
# the kernel walks it, each link on the way followed (40 at most): each
# folder walked through, each link followed and what the link leads to
# must be this user's or the system's, in a folder that others may not
# write into, or that is sticky (only an entry's owner may rename it
# there). What it leads to may be written into by no other user, a device
# aside (the serial port that Wine's prefix links to: no one writes it as
# a file); where it is not there, nor may the nearest folder that is,
# sticky or not (anyone may put a name into /tmp). A way into /proc is refused: its
# links name what the kernel decides as they are read (/proc/self, a
# process's root or descriptors), not a path. What lies within a folder
# that the link leads to is not looked at: Wine's drive Z: leads to /. An
# owner that cannot be told is a verdict too.
reaches() {
  local folder folder_mode part next text hops=1 parts=() owner mode name kind
  enter "$1"
  follow "$2"
  while [ ${#parts[@]} -gt 0 ]; do
    part=${parts[0]}
    parts=("${parts[@]:1}")
    case $part in
      "" | .) continue ;;
      ..)
        next=${folder%/*}
        enter "${next:-/}"
        continue ;;
    esac
    next=${folder%/}/$part
    if [ "$next" = /proc ]; then
      verdict="lies /proc, whose links are not paths"
      return
    fi
    if [ ! -e "$next" ] && [ ! -L "$next" ]; then
      verdict=none
      (( (8#$folder_mode & 8#022) == 0 )) ||
        verdict="$next is not there, and others may write into $folder (mode $folder_mode)"
      return
    fi
    lstat_of "$next"
    if [ "$owner" = "$unknown" ]; then
      verdict="cannot tell whose $next is: in this user namespace, every user it does not map shows as user $overflow"
      return
    elif [ "$owner" != "$EUID" ] && [ "$owner" != "$system" ]; then
      verdict="$next belongs to $name"
      return
    elif (( (8#$folder_mode & 8#022) != 0 && (8#$folder_mode & 8#1000) == 0 )); then
      verdict="$next sits in $folder, which others may write into (mode $folder_mode)"
      return
    fi
    if [ "$kind" = "symbolic link" ]; then
      hops=$((hops + 1))
      [ "$hops" -le 40 ] || { verdict="lie more than 40 links"; return; }
      text=$(readlink -- "$next" && echo .) || exit 2
      follow "${text%$'\n.'}"
      continue
    fi
    folder=$next folder_mode=$mode
  done
  lstat_of "$folder"
  verdict=none
  [[ $kind == "character special file" || $kind == "block special file" ]] ||
    (( (8#$mode & 8#022) == 0 )) ||
    verdict="$folder, where it leads, may be written into by others (mode $mode)"
}

# enter FOLDER, follow TEXT: reaches' steps, on its own variables. enter
# makes FOLDER, a folder with no link in its path, the one the walk is in;
# follow puts the parts of a link's TEXT before those still to walk, from
# / where TEXT begins so.
enter() {
  folder=$1
  lstat_of "$folder"
  folder_mode=$mode
}
follow() {
  local more
  readarray -d / -t more < <(printf '%s' "$1")
  parts=("${more[@]}" "${parts[@]}")
  [[ $1 != /* ]] || enter /
}

# check_links_reach FOLDER: the first link in FOLDER by which another user
# could change what it leads to, or whose way has an owner that cannot be
# told (see reaches).
check_links_reach() {
  local link text folder verdict
  while IFS= read -r -d '' link && IFS= read -r -d '' text; do
    folder=$1
    [[ $link != */* ]] || folder=$1/${link%/*}
    reaches "$folder" "$text"
    [ "$verdict" = none ] || { echo "$1/$link is a link, and on its way $verdict"; exit 0; }
  done < <(cd -- "$1" && find . -type l -printf '%P\0%l\0')
}

# check_nested FOLDER [PRUNED]: the first .git within FOLDER but its own,
# in any case (a file system may ignore it), what lies in FOLDER/PRUNED
# aside: a submodule's .git file, or a nested clone's .git, which git would
# follow from FOLDER's. (Looked at once every file is seen to be this
# user's, and so readable.)
check_nested() {
  local prune=() nested
  [ -z "${2:-}" ] || prune=(-path "./$2" -prune -o)
  nested=$(cd -- "$1" && find . "${prune[@]}" -path ./.git -prune -o -iname .git -printf '%P' -quit) || exit 2
  [ -z "$nested" ] ||
    { echo "$1/$nested is the .git of a repository within this one (a submodule's or a nested clone's), which git may follow"; exit 0; }
}

whole "$1"
check_way "$folder"
[ -n "$within" ] || { echo none; exit 0; }
check_repository "$folder"
check_within "$folder" "$apart"
check_links "$folder" "$apart"
check_nested "$folder" "$apart"
if [ -n "$apart" ] && [ -d "$folder/$apart" ] && [ ! -L "$folder/$apart" ]; then
  said=$(check_within "$folder/$apart") || exit
  [ -z "$said" ] || { echo "$apart: $said"; exit 0; }
  said=$(check_links_reach "$folder/$apart") || exit
  [ -z "$said" ] || { echo "$apart: $said"; exit 0; }
fi
echo none

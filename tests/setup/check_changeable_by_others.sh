#!/bin/bash
# Which folders another user could change, as tools/changeable-by-others.sh
# tells root's make and root's release, on folders made for each case in a
# scratch folder of its own inside FOLDER:
#   check_changeable_by_others.sh SOURCE_DIR FOLDER
# A folder in a folder that others may write into, directly or deeper, or
# through a link, is named with the folder that others may write into; one
# in a sticky folder that others may write into (as /tmp is) is not; and,
# where the tests run as root, so that a folder of another user's can be
# made, one in a folder of nobody's is named with its owner. Asked to look
# within a folder too, it names a file or folder in it that others may
# write into (not a link, whose own mode means nothing), or of nobody's,
# and so in the repository that a .git file names. Where there is none, it
# says "none". A folder that does not exist, or whose path holds a
# control character, or a .git file that names no repository, cannot be
# told about: it exits 2 and does not say "none".
set -u
source_dir=$1
here=$(dirname "$(realpath "$0")")
source "$here/../test-lib.sh"
make_scratch "$2"
tell=$source_dir/tools/changeable-by-others.sh
[ -x "$tell" ] || { echo "FAIL: no $tell"; exit 1; }
top=$(realpath "$scratch")

# What each case has: the mode (or owner) of a folder, and a folder of the
# tester's in it, or a link to one.
# The scratch folder is the tester's alone (mode 700): no one else can
# enter the folders that others may write into.
mkdir -m 0755 "$top/closed" "$top/closed/mine"
mkdir -m 0777 "$top/open" && mkdir -m 0755 "$top/open/mine" "$top/open/mine/deeper"
mkdir -m 0775 "$top/group" && mkdir -m 0755 "$top/group/mine"
mkdir -m 1777 "$top/sticky" && mkdir -m 0755 "$top/sticky/mine"
ln -s "$top/open/mine" "$top/closed/link"
# A folder whose name ends in a line break, beside one of the same name
# without it, which a shell that takes the path from a command would name.
mkdir "$top/closed/"$'line break\n' "$top/closed/line break" "$top/closed/"$'tab\there'
# Folders to look within: one whose files are the tester's alone, with a
# link in it; one with a file and one with a folder that others may write
# into; and worktrees whose .git file names a repository, one that others
# may write into, one that is the tester's alone, and one that is not there.
mkdir -p "$top/closed/whole/tools" "$top/closed/file" "$top/closed/folder/tools/deeper" &&
  touch "$top/closed/whole/tools/run.sh" && ln -s /tmp "$top/closed/whole/tools/link" &&
  touch "$top/closed/file/run.sh" && chmod 0646 "$top/closed/file/run.sh" &&
  chmod 0775 "$top/closed/folder/tools/deeper" || exit 1
for repository in kept open; do
  git init -q "$top/closed/repository-$repository" && mkdir "$top/closed/worktree-$repository" &&
    echo "gitdir: $top/closed/repository-$repository/.git" > "$top/closed/worktree-$repository/.git" || exit 1
done
chmod 0777 "$top/closed/repository-open/.git/hooks"
mkdir "$top/closed/worktree-gone" && echo "gitdir: $top/closed/gone/.git" > "$top/closed/worktree-gone/.git"
# name|--within, or -|the folder|exit status|what it must say (nothing:
#   it must say nothing)
cases=(
  "in a folder no one else may write into|-|$top/closed/mine|0|none"
  "in a folder that others may write into|-|$top/open/mine|0|$top/open/mine sits in $top/open, which others may write into (mode 777)"
  "deeper in such a folder|-|$top/open/mine/deeper|0|$top/open/mine sits in $top/open, which others may write into (mode 777)"
  "through a link, in such a folder|-|$top/closed/link|0|$top/open/mine sits in $top/open, which others may write into (mode 777)"
  "in a folder that its group may write into|-|$top/group/mine|0|$top/group/mine sits in $top/group, which others may write into (mode 775)"
  "in a sticky folder that others may write into|-|$top/sticky/mine|0|none"
  "absent|-|$top/absent|2|"
  "a path that ends in a line break|-|$top/closed/"$'line break\n'"|2|"
  "a path that holds a tab|-|$top/closed/"$'tab\there'"|2|"
  "within, all the tester's|--within|$top/closed/whole|0|none"
  "within, a file that others may write into|--within|$top/closed/file|0|$top/closed/file/run.sh may be written into by others (mode 646)"
  "within, a folder that its group may write into|--within|$top/closed/folder|0|$top/closed/folder/tools/deeper may be written into by others (mode 775)"
  "within, in a folder that others may write into|--within|$top/open/mine|0|$top/open/mine sits in $top/open, which others may write into (mode 777)"
  "within a worktree, its repository the tester's alone|--within|$top/closed/worktree-kept|0|none"
  "within a worktree, its repository's hooks open to others|--within|$top/closed/worktree-open|0|$top/closed/repository-open/.git/hooks may be written into by others (mode 777)"
  "within a worktree, its repository not there|--within|$top/closed/worktree-gone|2|"
)
if [ "$EUID" -eq 0 ]; then
  mkdir -m 0755 "$top/nobodys" && chown nobody "$top/nobodys" && mkdir -m 0755 "$top/nobodys/mine"
  mkdir -p "$top/closed/foreign/tools" && chown nobody "$top/closed/foreign/tools"
  cases+=("in a folder of another user's|-|$top/nobodys/mine|0|$top/nobodys belongs to nobody"
          "within, a folder of another user's|--within|$top/closed/foreign|0|$top/closed/foreign/tools belongs to nobody")
fi
for case in "${cases[@]}"; do
  # The whole case, to its end: a folder's name may hold a line break.
  IFS='|' read -r -d '' name option folder status must_say <<< "$case"
  must_say=${must_say%$'\n'}
  options=()
  [ "$option" = - ] || options=("$option")
  said=$("$tell" "${options[@]}" "$folder" 2> /dev/null)
  got=$?
  if [ "$got" -ne "$status" ] || [ "$said" != "$must_say" ]; then
    fail "$name: exit status $got (expected $status), said '$said', expected '${must_say:-nothing}'"
  else
    echo "$name: exit status $got, said '${said:-nothing}'"
  fi
done
finish

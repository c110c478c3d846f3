#!/bin/bash
# Which folders another user could change, as tools/changeable-by-others.sh
# tells root's make and root's release, on folders made for each case in a
# scratch folder of its own outside SOURCE_DIR's checkout (in TMPDIR: it
# holds folders that others may write into, which root's make refuses in a
# checkout):
#   check_changeable_by_others.sh SOURCE_DIR
# A folder in a folder that others may write into, directly or deeper, or
# through a link, is named with the folder that others may write into; one
# in a sticky folder that others may write into (as /tmp is) is not; and,
# where the tests run as root, so that a folder of another user's can be
# made, one in a folder of nobody's is named with its owner. Asked to look
# within a folder too, it names a file or folder in it that others may
# write into (not a link, whose own mode means nothing), or of nobody's;
# and how git reaches its repository: a .git folder alone, not a .git
# link, a .git file, alternates, a commondir or an included configuration.
# With --apart NAME, what lies inside NAME is told last, after "NAME: ".
# Where there is none, it says "none". A folder that does not exist, or
# whose path holds a control character, cannot be told about, nor can a
# folder in a user namespace where an owner on its way or in it shows as
# the overflow user, nobody, as every user it does not map does: it exits
# 2 and does not say "none".
set -u
source_dir=$1
here=$(dirname "$(realpath "$0")")
source "$here/../test-lib.sh"
make_scratch "${TMPDIR:-/tmp}"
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
# link in it to a file of its own; one with a link to a folder outside it;
# one with a file and one with a folder that others may write into; one whose build/ holds a folder that others may write into; and
# checkouts whose repository git reaches otherwise than through a .git
# folder.
mkdir -p "$top/closed/whole/tools" "$top/closed/file" "$top/closed/folder/tools/deeper" \
  "$top/closed/building/build/host" &&
  touch "$top/closed/whole/tools/run.sh" && ln -s run.sh "$top/closed/whole/tools/link" &&
  mkdir -p "$top/closed/linked-out/tools" && ln -s /tmp "$top/closed/linked-out/tools/link" &&
  touch "$top/closed/file/run.sh" && chmod 0646 "$top/closed/file/run.sh" &&
  chmod 0775 "$top/closed/folder/tools/deeper" && chmod 0777 "$top/closed/building/build/host" || exit 1
git_here() { GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null git "$@"; }
git_here init -q "$top/closed/repository" || exit 1
# Each a clone's, with a .git folder of its own, but for the one that has
# none, where git would look above it.
for layout in git-link git-file alternates commondir include plain whole linked-out file folder building; do
  git_here init -q "$top/closed/$layout" || exit 1
done
mkdir "$top/closed/no-git" || exit 1
rm -rf "$top/closed/git-link/.git" "$top/closed/git-file/.git" &&
  ln -s "$top/closed/repository/.git" "$top/closed/git-link/.git" &&
  echo "gitdir: $top/closed/repository/.git" > "$top/closed/git-file/.git" &&
  echo "$top/closed/repository/.git/objects" > "$top/closed/alternates/.git/objects/info/alternates" &&
  echo "$top/closed/repository/.git" > "$top/closed/commondir/.git/commondir" &&
  git_here -C "$top/closed/include" config include.path "$top/closed/repository/.git/config" || exit 1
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
  "within, a .git link|--within|$top/closed/git-link|0|$top/closed/git-link/.git is a link to $top/closed/repository/.git, not a plain clone's .git folder"
  "within, a .git file|--within|$top/closed/git-file|0|$top/closed/git-file/.git is a file, 'gitdir: $top/closed/repository/.git' (a worktree's or a submodule's), not a plain clone's .git folder"
  "within, alternates|--within|$top/closed/alternates|0|$top/closed/alternates/.git/objects/info/alternates names another repository, whose files git reads as this one's"
  "within, a commondir|--within|$top/closed/commondir|0|$top/closed/commondir/.git/commondir names another repository, whose files git reads as this one's"
  "within, an included configuration|--within|$top/closed/include|0|$top/closed/include/.git/config includes another file (include.path or includeIf), which git reads as this repository's"
  "within, a plain repository|--within|$top/closed/plain|0|none"
  "within, a link to a folder outside|--within|$top/closed/linked-out|0|$top/closed/linked-out/tools/link is a link to /tmp, outside $top/closed/linked-out"
  "within, no .git|--within|$top/closed/no-git|0|$top/closed/no-git holds no .git, so git would take the repository of a folder above it, if any: not a clone"
  "within, build/ holding a folder that others may write into|--within|$top/closed/building|0|$top/closed/building/build/host may be written into by others (mode 777)"
  "within, that apart|--within|$top/closed/building --apart build|0|build: $top/closed/building/build/host may be written into by others (mode 777)"
  "within, apart from a folder that holds nothing wrong|--within|$top/closed/whole --apart tools|0|none"
)
if [ "$EUID" -eq 0 ]; then
  mkdir -m 0755 "$top/nobodys" && chown nobody "$top/nobodys" && mkdir -m 0755 "$top/nobodys/mine"
  git_here init -q "$top/closed/foreign" && mkdir -p "$top/closed/foreign/tools" &&
    chown nobody "$top/closed/foreign/tools" || exit 1
  cases+=("in a folder of another user's|-|$top/nobodys/mine|0|$top/nobodys belongs to nobody"
          "within, a folder of another user's|--within|$top/closed/foreign|0|$top/closed/foreign/tools belongs to nobody")
fi
# In a user namespace, where every user it does not map shows as nobody:
# another user's folder on the way, the system's too, and another user's
# file within cannot be told from the tester's or root's. (Where the tests
# run as root, a folder of nobody's shows as nobody's; otherwise / is the
# first such folder.) Where the namespace maps root, as root's own does,
# root's folders are told as root's. Where it maps the overflow user
# itself, that user's files cannot be told from those of every user it
# does not map.
unknown="|$top/closed/mine|2||"
[ "$EUID" -ne 0 ] || unknown="|$top/nobodys/mine|2||"
cases+=("in a user namespace, a folder whose owner shows as nobody|-${unknown}unshare"
        "in a user namespace that maps the overflow user, as podman's may, a folder whose owner shows as it|-|$top/closed/mine|2||overflow")
[ "$EUID" -ne 0 ] ||
  cases+=("in a user namespace, within, a folder whose owner shows as nobody|--within|$top/closed/foreign|2||unshare"
          "in a user namespace that maps root, a folder of root's alone|-|$top/closed/mine|0|none|unshare")
for case in "${cases[@]}"; do
  # The whole case, to its end: a folder's name may hold a line break.
  IFS='|' read -r -d '' name option folder status must_say namespace <<< "$case"
  namespace=${namespace%$'\n'}
  must_say=${must_say%$'\n'}
  options=()
  [ "$option" = - ] || options=("$option")
  # --apart NAME follows the folder.
  if [[ $folder == *" --apart "* ]]; then
    options+=("${folder%% --apart *}" --apart "${folder##* --apart }")
  else
    options+=("$folder")
  fi
  case $namespace in
    unshare) launcher=(unshare --map-root-user) ;;
    # The overflow user stands for the tester, and for every other user.
    overflow) launcher=(unshare --map-user=65534 --map-group=65534) ;;
    *) launcher=() ;;
  esac
  said=$("${launcher[@]}" "$tell" "${options[@]}" 2> "$scratch/stderr")
  got=$?
  if [ "$got" -ne "$status" ] || [ "$said" != "$must_say" ]; then
    fail "$name: exit status $got (expected $status), said '$said', expected '${must_say:-nothing}'; stderr: $(cat "$scratch/stderr")"
  elif [ "$status" -eq 2 ] && [ ! -s "$scratch/stderr" ] && [ "$option" = --within ]; then
    fail "$name: exit status 2, saying nothing of why"
  else
    echo "$name: exit status $got, said '${said:-nothing}'$([ "$status" -ne 2 ] || echo "; $(head -n 1 "$scratch/stderr")")"
  fi
done
finish

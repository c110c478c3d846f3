#!/bin/bash
# Which folders another user could change, as tools/changeable-by-others.sh
# tells root's make and root's release, on folders made for each case in a
# scratch folder of its own inside FOLDER:
#   check_changeable_by_others.sh SOURCE_DIR FOLDER
# A folder in a folder that others may write into, directly or deeper, or
# through a link, is named with the folder that others may write into; one
# in a sticky folder that others may write into (as /tmp is) is not; and,
# where the tests run as root, so that a folder of another user's can be
# made, one in a folder of nobody's is named with its owner. A folder that
# does not exist cannot be told about.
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
# name|the folder asked about|exit status|what it must say (nothing: it
#   must say nothing)
cases=(
  "in a folder no one else may write into|$top/closed/mine|0|"
  "in a folder that others may write into|$top/open/mine|0|$top/open/mine sits in $top/open, which others may write into (mode 777)"
  "deeper in such a folder|$top/open/mine/deeper|0|$top/open/mine sits in $top/open, which others may write into (mode 777)"
  "through a link, in such a folder|$top/closed/link|0|$top/open/mine sits in $top/open, which others may write into"
  "in a folder that its group may write into|$top/group/mine|0|$top/group/mine sits in $top/group, which others may write into (mode 775)"
  "in a sticky folder that others may write into|$top/sticky/mine|0|"
  "absent|$top/absent|2|"
)
if [ "$EUID" -eq 0 ]; then
  mkdir -m 0755 "$top/nobodys" && chown nobody "$top/nobodys" && mkdir -m 0755 "$top/nobodys/mine"
  cases+=("in a folder of another user's|$top/nobodys/mine|0|$top/nobodys belongs to nobody")
fi
for case in "${cases[@]}"; do
  IFS='|' read -r name folder status must_say <<< "$case"
  said=$("$tell" "$folder" 2> /dev/null)
  got=$?
  if [ "$got" -ne "$status" ] || { [ -z "$must_say" ] && [ -n "$said" ]; } ||
     { [ -n "$must_say" ] && [[ $said != "$must_say"* ]]; }; then
    fail "$name: exit status $got (expected $status), said '$said', expected '${must_say:-nothing}'"
  else
    echo "$name: exit status $got, said '${said:-nothing}'"
  fi
done
finish

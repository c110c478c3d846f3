#!/bin/bash
# git's owner rule, as every make command keeps it: make goes ahead only
# where the checkout and its .git belong to whoever runs it and build is
# no link, and stops anywhere else at once, in one line that names the
# owner, having written nothing. Each case is a small checkout of the
# Makefile alone:
#   check_owner_rule.sh MAKEFILE
set -u
source "$(dirname "$(realpath "$0")")/../test-lib.sh"
makefile=$1
make_scratch
# The tests' own git: none of the tester's configuration applies.
export GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null
export GIT_AUTHOR_NAME=tests GIT_AUTHOR_EMAIL=tests@invalid GIT_COMMITTER_NAME=tests GIT_COMMITTER_EMAIL=tests@invalid

checkout=$scratch/checkout
mkdir "$checkout" && cp "$makefile" "$checkout/" && git init -q "$checkout" &&
  git -C "$checkout" add Makefile && git -C "$checkout" commit -q -m Makefile || exit 1
# Another user's folder: root makes one of nobody's; for anyone else, / is
# root's.
# What make advises there: root, a clone of root's, for make deps; anyone
# else, to make as the owner, or in a clone of their own.
if [ "$(id -u)" -eq 0 ]; then
  stranger=nobody theirs=$scratch/theirs
  git clone -q "$checkout" "$theirs" && chown -R nobody "$theirs" || exit 1
  advice=", and root makes only in a checkout of root's: make deps in a clone of root's"
else
  stranger=root theirs=/
  advice=": make here as root, or in a clone of your own"
fi

# name|the folder make runs in, made by the command before it (run by bash
#   with the checkout as $1 and the other user's folder as $2)|what make
#   must say in stopping (nothing: it goes ahead)
cases=(
  "a plain clone|git clone -q \"\$1\" clone|"
  "a clone made under umask 002|umask 002 && git clone -q \"\$1\" clone|"
  "a clone with settings of its own|git clone -q -c core.autocrlf=input -c color.ui=always -c rerere.enabled=true \"\$1\" clone|"
  "a worktree|git -C \"\$1\" worktree add -q \"\$PWD/clone\"|"
  "another user's checkout|ln -s \"\$2\" clone|this checkout belongs to $stranger$advice"
  "a .git of another user's|git clone -q \"\$1\" clone && rm -rf clone/.git && ln -s \"\$2\" clone/.git|.git here belongs to $stranger"
  "no .git|mkdir clone && cp \"\$1/Makefile\" clone/|there is no .git here"
  "a build link|git clone -q \"\$1\" clone && mkdir elsewhere && ln -s ../elsewhere clone/build|build is a link here"
)
made=0
for case in "${cases[@]}"; do
  IFS='|' read -r name make_it must_say <<< "$case"
  folder=$scratch/$((++made))
  mkdir "$folder" && (cd "$folder" && bash -c "$make_it" _ "$checkout" "$theirs") || exit 1
  # cd follows a link to another user's folder: that is the checkout, in
  # which make runs with the checkout's Makefile.
  clone=$folder/clone
  if [ -z "$must_say" ]; then
    said=$(cd "$clone" && make --dry-run test 2>&1) ||
      fail "$name: make stopped: $said"
    echo "$name: goes ahead"
    continue
  fi
  before=$(snapshot "$folder")
  said=$(cd "$clone" && make -f "$checkout/Makefile" test 2>&1)
  status=$?
  if [ "$status" -eq 0 ]; then
    fail "$name: make went ahead: $said"
  elif [ "$(wc -l <<< "$said")" -ne 1 ] || [[ $said != *"$must_say"* ]]; then
    fail "$name: make said, in stopping: '$said'; expected one line that says '$must_say'"
  elif [ "$(snapshot "$folder")" != "$before" ]; then
    fail "$name: make wrote into the checkout"
  else
    echo "$name: stops: $said"
  fi
done
finish

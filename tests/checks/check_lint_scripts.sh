#!/bin/bash
# make lint's ShellCheck step (tools/lint-scripts.sh), on a checkout of its
# own: a git repository holding that step, the project's .shellcheckrc
# and a few files:
#   check_lint_scripts.sh SOURCE_DIR
# - Clean, it passes, having checked the scripts that ShellCheck itself
#   takes for shell scripts, and no other file: not a Python file, nor an
#   ignored script.
# - A loop over $(ls) put into a script of every kind that ShellCheck
#   tells by its name or first line fails it, naming each script: an
#   extension it knows (.sh, .bash, .dash, .ksh, .bats), or a first line #!
#   naming sh, bash, dash, ash, ksh (ksh93 too) or bats, with or without a
#   path, directly, through busybox, through env, or through env -S (in
#   one word or two, --split-string too) with options and assignments;
#   tracked or not yet added.
# - Where shellcheck is absent, or dies, or where the folder is no
#   git checkout, it fails, saying so, and names no script.
# - It runs where HOME and XDG_CONFIG_HOME hold git's global ignore files,
#   which name every folder of the scripts: no script is hidden by them.
# It works in a scratch folder of its own in TMPDIR, outside the checkout:
# the folder of a PATH without shellcheck holds a link to every program of
# /usr/bin, each of which root's guard would follow, were a test cut short
# to leave them in build/.
set -u
source_dir=$1
here=$(dirname "$(realpath "$0")")
source "$here/../test-lib.sh"
make_scratch "${TMPDIR:-/tmp}"
[[ -f $source_dir/tools/lint-scripts.sh && -f $source_dir/.shellcheckrc ]] ||
  { echo "FAIL: no tools/lint-scripts.sh and .shellcheckrc in $source_dir"; exit 1; }

git_here() { GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null git "$@"; }

# The clean checkout: three scripts, Python files that would be findings
# as shell scripts (one started through env -S), and an ignored script
# with a finding.
base=$scratch/base
mkdir -p "$base/tools" "$base/ci" "$base/build" || exit 1
cp "$source_dir/tools/lint-scripts.sh" "$base/tools/" &&
  cp "$source_dir/.shellcheckrc" "$base/" || exit 1
# shellcheck disable=SC2016 # a script's text, for shellcheck to read
bad_loop='for file in $(ls); do echo "$file"; done'
printf '#!/bin/bash\necho "a clean script"\n' > "$base/tools/good.sh"
printf '#!/bin/sh\necho "a clean script without .sh"\n' > "$base/ci/run"
printf '#!/usr/bin/python3\n%s\n' "$bad_loop" > "$base/notes.py"
printf '#!/usr/bin/env -S python3 -u\n%s\n' "$bad_loop" > "$base/ci/report"
printf '#!/usr/bin/env -S PYTHONPATH=ci python3\n%s\n' "$bad_loop" > "$base/ci/summary"
printf '#!/bin/bash\n%s\n' "$bad_loop" > "$base/build/ignored.sh"
echo /build/ > "$base/.gitignore"
git_here -C "$base" init -q && git_here -C "$base" add -A || exit 1

# Global ignore files of git's, as a person's HOME and XDG_CONFIG_HOME
# hold them, that would hide every script.
someones=$scratch/someones-home
mkdir -p "$someones/.config/git" || exit 1
printf '%s\n' tools/ ci/ '*.sh' > "$someones/.config/git/ignore"

# PATH without shellcheck, and PATH with a shellcheck that dies as it
# starts.
absent=$scratch/no-shellcheck
dying=$scratch/dying-shellcheck
mkdir "$absent" "$dying" || exit 1
ln -s -t "$absent" /usr/bin/* && rm "$absent/shellcheck" || exit 1
printf '#!/bin/sh\nkill -SEGV $$\n' > "$dying/shellcheck"
chmod +x "$dying/shellcheck"

# name | a file put into the checkout, and its first line (none: no file)
# | tracked: yes or no | PATH: the tester's, absent or dying | exit status
# | what it must say, fixed strings parted by ;
# Every way ShellCheck tells a shell script, each a script with a loop over
# $(ls) in its second line:
# the file|its first line|tracked: yes or no
kinds=(
  "tools/bad.sh|#!/bin/bash|yes"
  "tools/new.sh|# sourced, not yet added|no"
  "tools/lib.bash|# sourced|yes"
  "tools/lib.dash|# sourced|yes"
  "tools/lib.ksh|# sourced|yes"
  "tools/suite.bats|# tests|yes"
  "ci/runner|#!/bin/bash|yes"
  "ci/dash-runner|#!/bin/dash|yes"
  "ci/ksh-runner|#!/bin/ksh|yes"
  "ci/start|#!/usr/bin/env sh|yes"
  "ci/strict|#!/usr/bin/env -S bash -eu|yes"
  "ci/spaced|#! /usr/bin/env dash|no"
  "ci/suite|#!/usr/bin/env bats|yes"
  "ci/no-path|#!bash|yes"
  "ci/ash-runner|#!/bin/ash|yes"
  "ci/ksh93-runner|#!/usr/bin/ksh93|yes"
  "ci/busybox-runner|#!/bin/busybox sh|yes"
  "ci/split|#!/usr/bin/env --split-string=bash -eu|yes"
  "ci/joined|#!/usr/bin/env -Sdash|yes"
  "ci/assigning|#!/usr/bin/env -S LC_ALL=C bash|yes"
  "ci/cleared|#!/usr/bin/env -i PATH=/bin sh|yes"
)
every_kind=""
for kind in "${kinds[@]}"; do
  IFS='|' read -r file _ <<< "$kind"
  every_kind+=";In $file line 2:"
done
# name|the scripts put in: none, or every kind|PATH: the tester's, absent
#   or dying|exit status|what it must say, fixed strings parted by ;
cases=(
  "clean|none|tester's|0|shellcheck: 3 scripts"
  "a loop over \$(ls) in a script of every kind|every kind|tester's|1|shellcheck: $((3 + ${#kinds[@]})) scripts${every_kind};SC2045;lint: shellcheck's findings above"
  "no shellcheck|every kind|absent|1|lint: shellcheck cannot run (exit status 127)"
  "a shellcheck that dies|every kind|dying|1|lint: shellcheck cannot run (exit status 139)"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name put path status must_say <<< "$case"
  checkout=$scratch/checkout
  rm -rf "$checkout" && cp -a "$base" "$checkout" || exit 1
  if [ "$put" = "every kind" ]; then
    for kind in "${kinds[@]}"; do
      IFS='|' read -r file first tracked <<< "$kind"
      printf '%s\n%s\n' "$first" "$bad_loop" > "$checkout/$file"
      [ "$tracked" = no ] || git_here -C "$checkout" add -- "$file" || exit 1
    done
  fi
  case $path in
    absent) search=$absent ;;
    dying) search=$dying:$PATH ;;
    *) search=$PATH ;;
  esac
  said=$(PATH=$search HOME=$someones XDG_CONFIG_HOME=$someones/.config \
           "$checkout/tools/lint-scripts.sh" 2>&1 < /dev/null)
  got=$?
  missing=$(tr ';' '\n' <<< "$must_say" | while IFS= read -r line; do
              grep -a -qF -- "$line" <<< "$said" || echo "'$line'"
            done)
  if [ "$got" -ne "$status" ]; then
    fail "$name: exit status $got, expected $status; said: $said"
  elif [ -n "$missing" ]; then
    fail "$name: does not say $missing; said: $said"
  elif [ "$path" != "tester's" ] && grep -a -q '^In ' <<< "$said"; then
    fail "$name: names a script, though shellcheck did not run: $said"
  else
    echo "$name: exit status $got: $(tail -n 1 <<< "$said")"
  fi
done

# A folder that is no git checkout, nor in one (git looks no higher than
# the scratch folder): nothing to list, so a refusal.
rm -rf "$checkout/.git"
said=$(GIT_CEILING_DIRECTORIES=$scratch "$checkout/tools/lint-scripts.sh" 2>&1 < /dev/null)
got=$?
if [ "$got" -ne 1 ] || ! grep -a -qF 'lint: git cannot list the files of' <<< "$said"; then
  fail "no git checkout: exit status $got, expected 1 and git's failure named; said: $said"
else
  echo "no git checkout: exit status $got: $(tail -n 1 <<< "$said")"
fi
finish

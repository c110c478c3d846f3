#!/bin/bash
# make lint's ShellCheck step finds a finding in each kind of script it
# checks, naming the script, in a small repository of its own:
#   check_lint_scripts.sh LINT_SCRIPTS
set -u
here=$(dirname "$(realpath "$0")")
source "$here/../test-lib.sh"
lint=$1
make_scratch

# name|its first line (none: no #! line)
scripts=(
  "by-extension.sh|none"
  "tools/by-bash-line|#!/bin/bash"
  "tools/by-env-line|#!/usr/bin/env bash"
  "not-yet-added.sh|none"
)
for case in "${scripts[@]}"; do
  IFS='|' read -r name first <<< "$case"
  repository=$scratch/${name//\//-}
  mkdir -p "$repository/$(dirname "$name")"
  git init -q "$repository"
  # shellcheck disable=SC2016 # the script's text, a loop over $(ls)
  { [ "$first" = none ] || echo "$first"; echo 'for file in $(ls); do echo "$file"; done'; } > "$repository/$name"
  [ "$name" = not-yet-added.sh ] || git -C "$repository" add "$name"
  said=$("$lint" "$repository" 2>&1)
  status=$?
  if [ "$status" -eq 0 ] || ! grep -q "In $name line" <<< "$said"; then
    fail "$name: exit status $status, and no finding named in it: $said"
  else
    echo "$name: fails, naming it"
  fi
done
finish

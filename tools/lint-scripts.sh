#!/bin/bash
# ShellCheck over every shell script of the checkout, with sourced files
# followed (shellcheck -x; its settings in .shellcheckrc): each file that
# git lists, tracked or not yet added but not ignored, that ShellCheck
# itself takes for a shell script: one named with an extension it knows
# (.sh, .bash, .dash, .ksh, .bats), or whose first line, #!, names sh,
# bash, dash, ksh or bats, directly or through env, its options (-S)
# included. Exits 0 without findings, and 1 with findings, which
# ShellCheck shows under each script's name, or where git or ShellCheck
# cannot run. A finding is suppressed only in place, with a one-line
# reason.
set -u
cd "$(dirname "$0")/.." || exit 1

mapfile -d '' files < <(git ls-files -z --cached --others --exclude-standard --deduplicate)
wait $! || { echo "lint: git cannot list the files of $PWD"; exit 1; }
# #!/bin/sh, #! /usr/bin/env bash, #!/usr/bin/env -S bash -eu...
blank='[[:space:]]'
shebang="^#!$blank*/([^[:space:]]*/)?(env($blank+-[^[:space:]]*)*$blank+)?(sh|bash|dash|ksh|bats)($blank|\$)"
scripts=()
for file in "${files[@]}"; do
  # A tracked file deleted from the working tree is not there to check.
  [ -f "$file" ] || continue
  case $file in
    *.sh | *.bash | *.dash | *.ksh | *.bats) scripts+=("$file"); continue ;;
  esac
  first=""
  IFS= read -r first < "$file"
  if [[ $first =~ $shebang ]]; then
    scripts+=("$file")
  fi
done
if [ ${#scripts[@]} -eq 0 ]; then
  echo "lint: git lists no shell script in $PWD"
  exit 1
fi

echo "shellcheck: ${#scripts[@]} scripts"
shellcheck -x -- "${scripts[@]}"
status=$?
case $status in
  0) ;;
  1) echo "lint: shellcheck's findings above"; exit 1 ;;
  *) echo "lint: shellcheck cannot run (exit status $status)"; exit 1 ;;
esac

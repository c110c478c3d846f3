#!/bin/bash
# ShellCheck over every shell script of a checkout that git lists, tracked
# or not yet added: each named .sh or .bash, or whose #! line names sh or
# bash, through env too. Settings in .shellcheckrc.
#   lint-scripts.sh [CHECKOUT]
set -u
cd "${1:-$(dirname "$0")/..}" || exit 1
scripts=()
while IFS= read -r -d '' file; do
  [ -f "$file" ] || continue
  case $file in
    *.sh | *.bash) scripts+=("$file"); continue ;;
  esac
  IFS= read -r first < "$file" || true
  if [[ $first =~ ^#!.*[/\ ](ba)?sh([\ ]|$) ]]; then scripts+=("$file"); fi
done < <(git ls-files -z --cached --others --exclude-standard)
[ ${#scripts[@]} -gt 0 ] || { echo "FAIL: git lists no shell script in $PWD"; exit 1; }
echo "shellcheck: ${#scripts[@]} scripts"
shellcheck -x -- "${scripts[@]}" || { echo "FAIL: shellcheck's findings above"; exit 1; }

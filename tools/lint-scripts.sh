#!/bin/bash
# ShellCheck over every shell script of the checkout, with sourced files
# followed (shellcheck -x; its settings in .shellcheckrc): each file that
# git lists, tracked or not yet added but not ignored, that ShellCheck
# itself takes for a shell script: one named with an extension it knows
# (.sh, .bash, .dash, .ksh, .bats), or whose first line, #!, names a shell
# it knows (sh, bash, dash, ash, ksh, bats, and names that begin so, as
# ksh93), directly, through env, its options and assignments (-S,
# NAME=value) included, or through busybox. Exits 0 without findings, and
# 1 with findings, which
# ShellCheck shows under each script's name, or where git or ShellCheck
# cannot run. A finding is suppressed only in place, with a one-line
# reason.
set -u
cd "$(dirname "$0")/.." || exit 1

# Ignored by the project's own rules alone (.gitignore, .git/info/exclude):
# not by a global ignore file of whoever runs it, which could hide a script.
mapfile -d '' files < <(git -c core.excludesFile=/dev/null ls-files -z --cached --others \
                          --exclude-standard --deduplicate)
wait $! || { echo "lint: git cannot list the files of $PWD"; exit 1; }

# program_of LINE: sets program to the name of what the #! line LINE runs,
# as ShellCheck reads it: the last part of its first word; after env, of
# the first word that is no option (-i) and sets no variable (NAME=value),
# or the value of -S or --split-string written in one word with it; after
# busybox, the word that follows.
program_of() {
  local words word
  read -r -a words <<< "${1#\#!}"
  program=${words[0]-}
  program=${program##*/}
  if [ "$program" = env ]; then
    program=""
    for word in "${words[@]:1}"; do
      case $word in
        --split-string=?*) program=${word#*=} ;;
        -S?*) program=${word#-S} ;;
        -* | *=*) continue ;;
        *) program=$word ;;
      esac
      break
    done
    program=${program##*/}
    return
  fi
  if [ "$program" = busybox ] && [ ${#words[@]} -gt 1 ]; then
    program=${words[1]##*/}
  fi
}

scripts=()
for file in "${files[@]}"; do
  # A tracked file deleted from the working tree is not there to check.
  [ -f "$file" ] || continue
  case $file in
    *.sh | *.bash | *.dash | *.ksh | *.bats) scripts+=("$file"); continue ;;
  esac
  first=""
  IFS= read -r first < "$file"
  [[ $first == '#!'* ]] || continue
  program_of "$first"
  case $program in
    sh* | bash* | dash* | ash* | ksh* | bats*) scripts+=("$file") ;;
  esac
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

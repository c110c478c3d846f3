#!/bin/bash
# Static analysis: ShellCheck over every shell script (lint-scripts.sh),
# then, over all product code, clang-tidy (checks in .clang-tidy)
# over the compile commands of two configurations without their tests, so
# that no test library need be installed: the host's (build/lint), with
# the stand-in platform, and the 32-bit Windows program's (build/lint-win32),
# where the code for Windows alone is compiled; then cppcheck. Any finding
# fails; a finding is suppressed only in place, with a one-line reason.
set -u
cd "$(dirname "$0")/.." || exit 1
failed=0

tools/lint-scripts.sh || failed=1

# tidy FOLDER [OPTION...] FILE...: clang-tidy over FILEs, as the
# configuration in FOLDER compiles them; prints its findings alone.
tidy() {
  local folder=$1 findings
  shift
  findings=$(clang-tidy -p "$folder" --quiet "$@" 2>&1) || failed=1
  [ -z "$findings" ] || grep -a -vE '^[0-9]+ warnings? generated\.$' <<< "$findings"
}

# The Windows build's own file is not in the host's compile commands.
host_sources=()
for file in app/*.cpp edition/*.cpp text/*.cpp standin/*.cpp; do
  [ "$file" = edition/product_info_check.cpp ] || host_sources+=("$file")
done
tools/configure.sh host -B build/lint -DBUILD_TESTING=OFF || exit 1
echo "clang-tidy, host: ${#host_sources[@]} files"
tidy build/lint "${host_sources[@]}"

# clang finds the mingw-w64 C headers itself, but not its C++ library's,
# which the compiler names.
windows_sources=(app/*.cpp edition/*.cpp text/*.cpp)
tools/configure.sh win32 -B build/lint-win32 -DBUILD_TESTING=OFF --no-warn-unused-cli || exit 1
headers=()
while read -r folder; do
  headers+=(--extra-arg=-isystem"$folder")
done < <(echo | i686-w64-mingw32-g++ -x c++ -E -Wp,-v - 2>&1 >/dev/null |
           sed -n 's/^ \(\/.*\/c++.*\)$/\1/p')
if [ ${#headers[@]} -eq 0 ]; then
  echo "lint: i686-w64-mingw32-g++ names no C++ header folder"
  exit 1
fi
echo "clang-tidy, win32: ${#windows_sources[@]} files"
tidy build/lint-win32 "${headers[@]}" "${windows_sources[@]}"

echo "cppcheck: app edition text standin"
cppcheck --enable=warning,style,performance,portability --std=c++17 \
  --inline-suppr --error-exitcode=1 --quiet -I . app edition text standin || failed=1
if [ "$failed" -ne 0 ]; then
  echo "lint: findings above"
  exit 1
fi
echo "lint: no findings"

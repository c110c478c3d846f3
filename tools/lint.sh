#!/bin/bash
# Static analysis of all product code: clang-tidy (checks in .clang-tidy)
# over the host build's compile commands, and cppcheck. Any finding fails;
# a finding is suppressed only in place, with a one-line reason.
set -u
cd "$(dirname "$0")/.."
sources=(app/*.cpp edition/*.cpp text/*.cpp standin/*.cpp)
[ -f build/host/compile_commands.json ] || cmake --preset host >/dev/null || exit 1
failed=0
echo "clang-tidy: ${#sources[@]} files"
findings=$(clang-tidy -p build/host --quiet "${sources[@]}" 2>&1) || failed=1
[ -z "$findings" ] || grep -vE '^[0-9]+ warnings? generated\.$' <<< "$findings"
echo "cppcheck: app edition text standin"
cppcheck --enable=warning,style,performance,portability --std=c++17 \
  --inline-suppr --error-exitcode=1 --quiet -I . app edition text standin || failed=1
if [ "$failed" -ne 0 ]; then
  echo "lint: findings above"
  exit 1
fi
echo "lint: no findings"

#!/bin/bash
# Static analysis of all product code: clang-tidy (checks in .clang-tidy)
# over the compile commands of a host build without its tests (build/lint,
# so that no test library need be installed), and cppcheck. Any finding
# fails; a finding is suppressed only in place, with a one-line reason.
set -u
cd "$(dirname "$0")/.."
sources=(app/*.cpp edition/*.cpp text/*.cpp standin/*.cpp)
tools/configure.sh host -B build/lint -DBUILD_TESTING=OFF || exit 1
failed=0
echo "clang-tidy: ${#sources[@]} files"
findings=$(clang-tidy -p build/lint --quiet "${sources[@]}" 2>&1) || failed=1
[ -z "$findings" ] || grep -vE '^[0-9]+ warnings? generated\.$' <<< "$findings"
echo "cppcheck: app edition text standin"
cppcheck --enable=warning,style,performance,portability --std=c++17 \
  --inline-suppr --error-exitcode=1 --quiet -I . app edition text standin || failed=1
if [ "$failed" -ne 0 ]; then
  echo "lint: findings above"
  exit 1
fi
echo "lint: no findings"

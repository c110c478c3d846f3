#!/bin/bash
# make test: each preset's workflow in turn (configure, build, its tests),
# every one whatever the others did; then what ctest does not say itself:
# the time each took, and test-report.sh's lines. With no PRESET, every
# workflow preset, in CMakePresets.json's order.
#   test.sh [PRESET...]
set -u
cd "$(dirname "$0")/.." || exit 1
case ${ALLOW_SKIPS:-0} in
  0 | 1) ;;
  *) echo "make test: ALLOW_SKIPS is 0 or 1, not '$ALLOW_SKIPS'" >&2; exit 2 ;;
esac
workflows=$(cmake --list-presets=workflow | sed -n 's/^  "\([a-z0-9-]*\)".*/\1/p')
[ -n "$workflows" ] || { echo "make test: cmake --list-presets=workflow names no preset" >&2; exit 1; }
# shellcheck disable=SC2086 # a name is a word
[ $# -gt 0 ] || set -- $workflows
for preset in "$@"; do
  if ! grep -q -x -F -e "$preset" <<< "$workflows"; then
    echo "make test: no workflow preset is named '$preset' (cmake --list-presets=workflow names them)" >&2
    exit 2
  fi
done
echo "make test: $*, one after another (two minutes or so on two cores; the first Wine case makes build/wine-prefix)"
times="" failed=""
for preset in "$@"; do
  echo "== $preset"
  rm -f build/"$preset"/Testing/Temporary/LastTest*.log
  started=$SECONDS
  # No test reads the terminal: Wine's cmd waits on one for input.
  cmake --workflow --preset "$preset" < /dev/null || failed+=" $preset"
  times+=$(printf '  %-10s %4d s' "$preset" $((SECONDS - started)))$'\n'
done
echo "== make test"
tools/test-report.sh "$@" || failed+=" (a test passed only on its second run: above)"
printf 'Time taken:\n%s' "$times"
if [ -n "$failed" ]; then
  echo "FAILED:$failed"
  exit 1
fi
echo "All presets passed: $*"

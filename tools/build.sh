#!/bin/bash
# Configures and builds each preset, one after another, each with as many
# jobs as there are processors, and says how long each took:
#   build.sh PRESET...
set -u
cd "$(dirname "$0")/.." || exit 1
[ $# -gt 0 ] || { echo "usage: build.sh PRESET..." >&2; exit 2; }
for preset in "$@"; do
  started=$SECONDS
  tools/configure.sh "$preset" &&
    cmake --build --preset "$preset" -j"$(nproc)" || exit 1
  echo "== built $preset in $((SECONDS - started)) s"
done

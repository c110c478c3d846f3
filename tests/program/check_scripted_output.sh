#!/bin/bash
# The real program on the scripted platform prints the text that the tests'
# expected text gives for what the platform answers:
#   check_scripted_output.sh EXPECTED_TEXTS [OPTION...] -- COMMAND [ARGUMENT...]
# The platform answers as OSEDITION_TEST_PLATFORM says (as the program
# reads it, script_from_environment.cpp); EXPECTED_TEXTS
# (expected/expected_texts.cpp) gives the text for it, and check_output.sh,
# with the OPTIONs, holds COMMAND to it.
set -u
here=$(dirname "$(realpath "$0")")
tool=${1:-}
shift
options=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  options+=("$1")
  shift
done
if [ $# -lt 2 ] || [ -z "${OSEDITION_TEST_PLATFORM:-}" ]; then
  echo "FAIL: usage: OSEDITION_TEST_PLATFORM=SCRIPT check_scripted_output.sh EXPECTED_TEXTS [OPTION...] -- COMMAND [ARGUMENT...]"
  exit 2
fi
shift
expected=$("$tool" "$OSEDITION_TEST_PLATFORM") ||
  { echo "FAIL: $tool gave no expected text for the platform '$OSEDITION_TEST_PLATFORM'"; exit 1; }
echo "the platform answers '$OSEDITION_TEST_PLATFORM'; expected: '$expected'"
exec "$here/check_output.sh" "${options[@]}" "$expected" "$@"

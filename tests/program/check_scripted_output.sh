#!/bin/bash
# The real program on the scripted platform prints the text that the tests'
# expected text gives for what the platform answers:
#   check_scripted_output.sh EXPECTED_TEXTS PRINTS [OPTION...] -- COMMAND [ARGUMENT...]
# The platform answers as OSEDITION_TEST_PLATFORM says (as the program
# reads it, script_from_environment.cpp); EXPECTED_TEXTS
# (expected/expected_texts.cpp) gives the text for it, and check_output.sh,
# with the OPTIONs, holds COMMAND to it. PRINTS, text or nothing, says
# which of the two the case stands for: EXPECTED_TEXTS reads the script as
# the program's platform does, so a misreading that both shared (a version
# read as another) would otherwise have each case expect and print
# nothing, and pass.
set -u
here=$(dirname "$(realpath "$0")")
tool=${1:-} prints=${2:-}
shift 2
options=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  options+=("$1")
  shift
done
if [ $# -lt 2 ] || [ -z "${OSEDITION_TEST_PLATFORM:-}" ] || [[ $prints != @(text|nothing) ]]; then
  echo "FAIL: usage: OSEDITION_TEST_PLATFORM=SCRIPT check_scripted_output.sh EXPECTED_TEXTS text|nothing [OPTION...] -- COMMAND [ARGUMENT...]"
  exit 2
fi
shift
expected=$("$tool" "$OSEDITION_TEST_PLATFORM") ||
  { echo "FAIL: $tool gave no expected text for the platform '$OSEDITION_TEST_PLATFORM'"; exit 1; }
echo "the platform answers '$OSEDITION_TEST_PLATFORM'; expected: '$expected'"
if [ "$prints" = text ] && [ -z "$expected" ]; then
  echo "FAIL: $tool expects nothing for the platform '$OSEDITION_TEST_PLATFORM', which this case says prints a text"
  exit 1
elif [ "$prints" = nothing ] && [ -n "$expected" ]; then
  echo "FAIL: $tool expects '$expected' for the platform '$OSEDITION_TEST_PLATFORM', for which this case says the program prints nothing"
  exit 1
fi
exec "$here/check_output.sh" "${options[@]}" "$expected" "$@"

#!/bin/sh
# Stands in for the Wine runner in the tests of check_on_wine.sh itself:
# prints the "program" it is given, with printf's escapes (%b), as if it
# were what the probe answered, and FAKE_WINE_STDERR as what Wine said.
#   fake_wine.sh ANSWER
printf '%b' "$1"
printf '%b' "${FAKE_WINE_STDERR:-}" >&2

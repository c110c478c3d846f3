#!/bin/bash
# Prints an example of the README, so that the tests run the very text an
# administrator copies:
#   readme_example.sh README NAME
# The example is the fenced code block on the line after "<!-- example: NAME -->".
# Exits 1 when README has no such example.
set -u
awk -v marker="<!-- example: $2 -->" '
  $0 == marker { state = "marker"; next }
  state == "marker" { state = /^```/ ? "code" : ""; next }
  state == "code" && /^```/ { found = 1; exit }
  state == "code" { print }
  END { exit !found }
' "$1"

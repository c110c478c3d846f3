#!/bin/bash
# Prints an example of the README, so that the tests run the very text an
# administrator copies:
#   readme_example.sh README NAME
# The example is the indented code block that follows the line
# "<!-- example: NAME -->", blank lines between them allowed: each of its
# lines less exactly the four blanks that indent it, the blank lines within
# it kept, up to the first line that is neither blank nor indented so (the
# blank lines before that line end the block, as in Markdown).
# Exits 1 when README has no such line, or no indented block after it.
set -u
awk -v marker="<!-- example: $2 -->" '
  $0 == marker && state == "" { state = "marker"; next }
  state == "marker" && /^[ \t]*$/ { next }
  state == "marker" { if (/^    /) state = "code"; else exit }
  state == "code" && /^    / { printf "%s", blanks; blanks = ""; print substr($0, 5); found = 1; next }
  state == "code" && /^[ \t]*$/ { blanks = blanks "\n"; next }
  state == "code" { exit }
  END { exit !found }
' "$1"

#!/bin/bash
# How the tests take an example out of the README (readme_example.sh), on
# READMEs of a few lines:
#   check_readme_example.sh
# The example is the block indented by four blanks after its marker, less
# exactly those four blanks, with its blank lines and deeper indents kept,
# up to the first line that is not indented; a marker that no indented
# block follows, a fenced block, and a marker of another name give none.
set -u
here=$(dirname "$(realpath "$0")")
source "$here/../test-lib.sh"
make_scratch

# shown FILE: FILE's bytes on one line, each line of it ended by $ (sed's l).
shown() {
  sed -n l "$1" | tr '\n' ' '
}

# name | the README, with printf's escapes (%b) | the example it gives,
#   so escaped, or "none" where it must give none (and exit 1)
marker='<!-- example: edition.bat -->'
cases=(
  "right after the marker|$marker\n    one\n    two\nAfter it.\n|one\ntwo"
  "after a blank line, with blank lines and deeper indents within|Text.\n\n$marker\n\n    one\n\n      two\n    three\n\nAfter it.\n|one\n\n  two\nthree"
  "ended by the first line not indented, blank lines before it left out|$marker\n    one\n\n\nAfter it.\n    not the example\n|one"
  "at the end of the README|$marker\n    one|one"
  "a fenced block, not indented|$marker\n\`\`\`bat\none\n\`\`\`\n|none"
  "text after the marker|$marker\nText.\n    one\n|none"
  "a marker with nothing after it|$marker\n\n|none"
  "another example's marker|<!-- example: edition.vbs -->\n    one\n|none"
  "an indent of three blanks|$marker\n   one\n|none"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name readme expected <<< "$case"
  printf '%b' "$readme" > "$scratch/README.md"
  "$here/readme_example.sh" "$scratch/README.md" edition.bat > "$scratch/got"
  status=$?
  if [ "$expected" = none ]; then
    if [ "$status" -eq 1 ] && [ ! -s "$scratch/got" ]; then
      echo "$name: no example, exit 1"
    else
      fail "$name: exit $status, printed $(shown "$scratch/got"); expected no example and exit 1"
    fi
    continue
  fi
  # Each line of the example ended by a line feed, and nothing after it.
  printf '%b\n' "$expected" > "$scratch/expected"
  if [ "$status" -ne 0 ] || ! cmp -s "$scratch/got" "$scratch/expected"; then
    fail "$name: exit $status, printed $(shown "$scratch/got"); expected $(shown "$scratch/expected")"
  else
    echo "$name: $(shown "$scratch/got")"
  fi
done
finish

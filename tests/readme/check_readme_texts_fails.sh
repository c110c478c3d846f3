#!/bin/bash
# check_readme_texts.sh fails on a README that gives a wrong text, naming
# README.md and what is wrong, and passes on the real one:
#   check_readme_texts_fails.sh README EXPECTED_TEXTS
# Each case changes one thing of a copy of README, with the texts of the
# tests' own expected text (EXPECTED_TEXTS), never texts of its own: a row
# that gives another code's text, one the program does print; an "other"
# row that is not the prefix alone; an opening example the program never
# prints, with its count of characters right for it; a false count; a text
# between double quotes that the program never prints; a row left out; a
# row not read; a table whose header row is not found; no count. A change
# that changes nothing fails the case, as the README then no longer has
# what it changes.
set -u
here=$(dirname "$(realpath "$0")")
source "$here/../test-lib.sh"
readme=${1:-} tool=${2:-}
make_scratch
[ -f "$readme" ] || { echo "FAIL: no README '$readme'"; exit 1; }
texts=$("$tool") || { echo "FAIL: $tool could not give the expected texts"; exit 1; }
[ -n "$texts" ] || { echo "FAIL: $tool gave no expected texts"; exit 1; }

# text SYSTEM CODE: the expected text of CODE (or other) on SYSTEM.
text() {
  awk -F '\t' -v kind="$1" -v code="$2" '$1 == kind && $2 == code { print $3; exit }' <<< "$texts"
}
vista='On Windows Vista' server='On Windows Server 2008'

# The changes, each from README on stdin to the changed copy on stdout;
# their values reach awk as data, in its environment.
# with_row HEADER CODE CELL: the row of CODE in the table whose header row
# names HEADER gives CELL as its text.
# shellcheck disable=SC2317 # run through the table of cases
with_row() {
  HEADER=$1 CODE=$2 CELL=$3 awk '
    function cell(row, n,    found) { split(row, found, "|"); gsub(/^ +| +$/, "", found[n]); return found[n] }
    /^\|/ && cell($0, 3) == ENVIRON["HEADER"] { table = 1; print; next }
    !/^\|/ { table = 0 }
    table && cell($0, 2) == ENVIRON["CODE"] { $0 = "| " ENVIRON["CODE"] " | " ENVIRON["CELL"] " |" }
    { print }'
}
# without_row HEADER CODE: no row of CODE in the table under HEADER.
# shellcheck disable=SC2317 # run through the table of cases
without_row() {
  HEADER=$1 CODE=$2 awk '
    function cell(row, n,    found) { split(row, found, "|"); gsub(/^ +| +$/, "", found[n]); return found[n] }
    /^\|/ && cell($0, 3) == ENVIRON["HEADER"] { table = 1; print; next }
    !/^\|/ { table = 0 }
    table && cell($0, 2) == ENVIRON["CODE"] { next }
    { print }'
}
# with_example TEXT COUNT: the opening example shows TEXT, and the first
# count of characters after it says COUNT.
# shellcheck disable=SC2317 # run through the table of cases
with_example() {
  TEXT=$1 COUNT=$2 awk '
    example == "" && /^[ \t]+C:\\>osedition[ \t]*$/ { example = NR + 1; indent = $0; sub(/C:.*/, "", indent) }
    NR == example { $0 = indent ENVIRON["TEXT"] }
    example != "" && NR > example && !counted && match($0, /[0-9]+ characters/) {
      counted = 1
      $0 = substr($0, 1, RSTART - 1) ENVIRON["COUNT"] " characters" substr($0, RSTART + RLENGTH)
    }
    { print }'
}
# with_header HEADER NEW: the header row that names HEADER names NEW.
# shellcheck disable=SC2317 # run through the table of cases
with_header() {
  HEADER=$1 NEW=$2 awk '
    function cell(row, n,    found) { split(row, found, "|"); gsub(/^ +| +$/, "", found[n]); return found[n] }
    /^\|/ && cell($0, 3) == ENVIRON["HEADER"] { $0 = "| Code | " ENVIRON["NEW"] " |" }
    { print }'
}
# shellcheck disable=SC2317 # run through the table of cases
with_line() {
  cat
  printf '%s\n' "$1"
}

example=$(sed -n '/^[[:space:]]*C:\\>osedition[[:space:]]*$/{n;s/^[[:space:]]*//;p;q}' "$readme")
prefix=$(text server other)
never_printed="$(text workstation 1) N"
# name|the change, a command and its words, tab apart|what the check must
#   say: fixed strings, tab apart, in one line
cases=(
  "code 6's text in code 4's row|with_row	$vista	4	\"$(text workstation 6)\"|README.md, line"$'\t'"the row of code 4 on Windows Vista gives \"$(text workstation 6)\", but code 4 gives \"$(text workstation 4)\" there"
  "an \"other\" row that is not the prefix alone|with_row	$server	other	\"${prefix% }\"|the \"other\" row on Windows Server 2008 gives \"${prefix% }\", but a code that names no edition gives \"$prefix\" there"
  "an opening example the program never prints|with_example	$never_printed	${#never_printed}|the opening example shows \"$never_printed\", a text the program never prints"
  "a false count of characters|with_example	$example	$((${#example} + 1))|\"$((${#example} + 1)) characters\", but the opening example, \"$example\", has ${#example}"
  "a text between double quotes that the program never prints|with_line	Some print \"$never_printed\".|\"$never_printed\", a text the program never prints"
  "code 25's row left out|without_row	$server	25|does not give the text of code 25"
  "code 1's row left out, its server text given elsewhere|without_row	$vista	1|no row of either table gives code 1"
  "a row without double quotes|with_row	$vista	1	$(text workstation 1)|a row of the table on Windows Vista that is not"
  "a header row not found|with_header	$vista	On Vista|no table whose header row is	$vista"
  "no count of characters|with_example	$example	no|no count of the characters of the opening example"
)
made=0
for case in "${cases[@]}"; do
  IFS='|' read -r name change must_say <<< "$case"
  IFS=$'\t' read -r -a command <<< "$change"
  copy=$scratch/$((++made))/README.md
  mkdir -p "$(dirname "$copy")"
  "${command[@]}" < "$readme" > "$copy"
  if cmp -s "$readme" "$copy"; then
    fail "$name: ${command[0]} changed nothing of $readme"
    continue
  fi
  said=$("$here/check_readme_texts.sh" "$copy" "$tool" 2>&1)
  status=$?
  # Each fixed string, tab apart, in one line that says FAIL.
  IFS=$'\t' read -r -a wanted <<< "$must_say"
  found=$(grep -a '^FAIL' <<< "$said")
  for part in "${wanted[@]}"; do
    found=$(grep -a -F -- "$part" <<< "$found")
  done
  if [ "$status" -eq 0 ] || [ "$status" -eq 77 ]; then
    fail "$name: the check passed (exit status $status): $said"
  elif [ -z "$found" ]; then
    fail "$name: the check failed, but no line says ${must_say//$'\t'/ ... }: $said"
  else
    echo "$name: fails: $(head -n 1 <<< "$found")"
  fi
done

said=$("$here/check_readme_texts.sh" "$readme" "$tool" 2>&1) ||
  fail "the real README fails: $said"
finish

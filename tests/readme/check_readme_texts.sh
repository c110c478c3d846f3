#!/bin/bash
# The texts README.md gives, held to the tests' own expected text
# (tests/expected), which EXPECTED_TEXTS prints (expected_texts.cpp):
#   check_readme_texts.sh README EXPECTED_TEXTS
# - Its two tables, found by their header rows, "| Code | On Windows Vista |"
#   and "| Code | On Windows Server 2008 |": each row gives, between double
#   quotes, the text its code gives on that table's system (a workstation;
#   a server), and the "other" row the text of a code that names no
#   edition, the prefix alone. Every code that names an edition has a row
#   in one table or the other.
# - The opening example, the indented line after "C:\>osedition": a text
#   the program prints, whose characters the first "N characters" after it
#   counts.
# - Every text the program prints is given as printed, between double
#   quotes: each prefix alone, and each code's text on one system or the
#   other. And no text between double quotes that begins as a prefix does
#   is one it never prints.
# Each failure names README, with the line where there is one. The release
# gives this README as README.txt, line for line (check_release.sh).
set -u
source "$(dirname "$(realpath "$0")")/../test-lib.sh"
readme=${1:-} tool=${2:-}
[ -f "$readme" ] || { echo "FAIL: no README '$readme'"; exit 1; }
texts=$("$tool") || { echo "FAIL: $tool could not give the expected texts"; exit 1; }
[ -n "$texts" ] || { echo "FAIL: $tool gave no expected texts"; exit 1; }

# The expected texts first, "SYSTEM<tab>CODE<tab>TEXT" a line, then the
# README; every finding is a line that says FAIL, and the last line counts
# what was checked.
said=$(LC_ALL=C awk -v readme="$readme" '
  BEGIN {
    FS = "\t"
    # The header row of each table, as its cells read, and its system.
    system_of["On Windows Vista"] = "workstation"
    system_of["On Windows Server 2008"] = "server"
  }
  function fail(line, message) {
    print "FAIL: " readme (line ? ", line " line : "") ": " message
  }
  # A row cell by cell, without the blanks around each cell.
  function cells(row, found,    count, i) {
    count = split(row, found, "|")
    for (i = 1; i <= count; i++) gsub(/^[ \t]+|[ \t]+$/, "", found[i])
    return count
  }
  # Whether text is one the program prints, on either system.
  function printed(text) { return (text in printable) }
  NR == FNR {
    if (NF != 3 || $1 == "" || $2 == "") { bad_expected = bad_expected " " FNR; next }
    expected[$1, $2] = $3
    printable[$3] = 1
    if ($2 == "other") { prefix[$1] = $3; next }
    if (!($2 in codes)) code_list[++code_count] = $2
    codes[$2] = 1
    next
  }
  FNR == 1 {
    if (bad_expected != "") print "FAIL: the expected texts, lines" bad_expected ": not SYSTEM<tab>CODE<tab>TEXT"
    for (header in system_of) {
      if (!((system_of[header], "other") in expected))
        print "FAIL: the expected texts give no text of a code that names no edition on " system_of[header]
    }
    # The stems of the prefixes: a text between double quotes that begins
    # so is one the program must print.
    for (kind in prefix) { stem = prefix[kind]; sub(/ +$/, "", stem); stems[stem] = 1 }
  }
  {
    line = $0
    # Texts between double quotes that begin as a prefix does.
    rest = line
    while ((at = index(rest, "\"")) > 0) {
      rest = substr(rest, at + 1)
      for (stem in stems) {
        if (index(rest, stem) != 1) continue
        end = index(rest, "\"")
        if (end == 0) break
        text = substr(rest, 1, end - 1)
        quoted[text] = 1
        quoted_count++
        if (!printed(text)) fail(FNR, "\"" text "\", a text the program never prints")
        rest = substr(rest, end + 1)
        break
      }
    }

    # A table: its header row, the row under it, then its rows.
    if (table != "") {
      if (line !~ /^\|/) { table = ""; }
      else if (!seen_separator) {
        seen_separator = 1
        if (line !~ /^\|[-:| ]+\|$/) fail(FNR, "no row of dashes under the header row of the table " where)
        next
      }
      else {
        count = cells(line, cell)
        code = cell[2]; text = cell[3]
        if (count != 4 || code !~ /^([0-9]+|other)$/ || text !~ /^".*"$/) {
          fail(FNR, "a row of the table " where " that is not | CODE | \"TEXT\" |: " line)
          next
        }
        text = substr(text, 2, length(text) - 2)
        rows++
        rowed[code] = 1
        if (code == "other") {
          others[table]++
          if (text != prefix[kind]) {
            fail(FNR, "the \"other\" row " where " gives \"" text "\", but a code that names no edition gives \"" prefix[kind] "\" there, the prefix alone")
          }
        } else if (!(code in codes)) {
          fail(FNR, "the row of code " code " " where ": the expected texts give no text for that code")
        } else if (text != expected[kind, code]) {
          fail(FNR, "the row of code " code " " where " gives \"" text "\", but code " code " gives \"" expected[kind, code] "\" there")
        }
        next
      }
    }
    if (line ~ /^\|/ && cells(line, cell) == 4 && cell[2] == "Code" && (cell[3] in system_of)) {
      table = cell[3]
      kind = system_of[table]
      where = "on" substr(table, 3)
      tables[table]++
      seen_separator = 0
      next
    }

    # The opening example: the text on the line after the prompt, then the
    # first count of characters after it.
    if (example_line == "" && line ~ /^[ \t]+C:\\>osedition[ \t]*$/) { example_line = FNR + 1; next }
    if (FNR == example_line) {
      example = line
      sub(/^[ \t]+/, "", example)
      if (!printed(example)) fail(FNR, "the opening example shows \"" example "\", a text the program never prints")
      next
    }
    if (example_line != "" && FNR > example_line && count_line == "" && match(line, /[0-9]+ characters/)) {
      count_line = FNR
      said_count = substr(line, RSTART, RLENGTH - length(" characters"))
      if (said_count + 0 != length(example))
        fail(FNR, "\"" said_count " characters\", but the opening example, \"" example "\", has " length(example))
    }
  }
  END {
    for (table in system_of) {
      if (tables[table] != 1) fail(0, (tables[table] ? "more than one table" : "no table") " whose header row is | Code | " table " |")
      else if (others[table] != 1) fail(0, "the table on" substr(table, 3) " has " (others[table] ? "more than one \"other\" row" : "no \"other\" row"))
    }
    if (example_line == "") fail(0, "no opening example: an indented line C:\\>osedition, and the text on the line after")
    else if (count_line == "") fail(0, "no count of the characters of the opening example (\"N characters\") after it")
    # Every text the program prints: each prefix alone, and the text of
    # each code that names an edition on one system or the other.
    for (kind in prefix) {
      if (!(prefix[kind] in quoted)) fail(0, "does not give the prefix alone, \"" prefix[kind] "\", between double quotes")
    }
    given = 0
    for (i = 1; i <= code_count; i++) {
      code = code_list[i]
      any = 0; either = ""; prefix_alone = 1
      for (kind in prefix) {
        if (expected[kind, code] != prefix[kind]) prefix_alone = 0
        if (expected[kind, code] in quoted) any = 1
        either = either (either == "" ? "" : " or ") "\"" expected[kind, code] "\""
      }
      if (prefix_alone) continue
      if (!(code in rowed)) fail(0, "no row of either table gives code " code ", " either)
      if (any) given++
      else fail(0, "does not give the text of code " code ", " either ", between double quotes")
    }
    print "checked " rows + 0 " rows, the opening example \"" example "\" and its count, and " quoted_count + 0 " texts between double quotes; " given " codes that name an edition given as printed"
  }
' - "$readme" <<< "$texts")
status=$?
[ "$status" -eq 0 ] || fail "awk could not read $readme (exit status $status)"
while IFS= read -r line; do
  case $line in
    "FAIL: "*) fail "${line#FAIL: }" ;;
    *) echo "$line" ;;
  esac
done <<< "$said"
finish

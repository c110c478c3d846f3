# shellcheck shell=bash
# What a program's captured output holds, read as the bytes it is, not as
# the lines a reader hopes for: a NUL byte, UTF-16 or a code page's bytes
# are told, never dropped (as $(...) drops a NUL) nor passed (as grep
# passes a file it takes for a binary one). Source it; it defines the
# functions below and changes nothing by itself.

# visible: its stdin's first 300 bytes on one line, as cat -A shows them:
# a line's end as $, a control character as ^X (a NUL as ^@), a byte above
# 127 as M-X.
visible() {
  head -c 300 | cat -A | tr -d '\n'
}

# not_text FILE: why FILE, captured output, is not text, or nothing where
# it is: a NUL byte, or bytes that are not UTF-8 (UTF-16, say, or a code
# page's). grep takes such a file for a binary one, and prints no line of
# it.
not_text() {
  if [ "$(tr -cd '\000' < "$1" | wc -c)" -ne 0 ]; then
    echo "a NUL byte: not text, UTF-16 maybe"
  elif ! iconv -f UTF-8 -t UTF-8 < "$1" > /dev/null 2>&1; then
    echo "bytes that are not UTF-8"
  fi
}

# foreign_bytes FILE REGEX: what of FILE, a program's captured stderr, is
# not made of lines that match REGEX (an extended regular expression for
# the lines that its runner, Wine say, writes itself; empty: none), read as
# the bytes they are: nothing where every byte belongs to such a line;
# otherwise those bytes, escaped by visible, between quotes. Where FILE is
# not text (not_text), no byte of it belongs to such a line: the whole of
# it is shown, with why.
foreign_bytes() {
  local file=$1 regex=$2 why shown status
  why=$(not_text "$file")
  if [ -n "$why" ] || [ -z "$regex" ]; then
    shown=$(visible < "$file")
  else
    shown=$(LC_ALL=C grep -a -v -E -- "$regex" "$file" | visible; exit "${PIPESTATUS[0]}")
    status=$?
    # 0: lines of its own found; 1: none; more: grep could not tell.
    if [ "$status" -gt 1 ]; then
      echo "'$(visible < "$file")' (grep could not read it: exit status $status)"
      return
    fi
  fi
  [ -z "$shown$why" ] || echo "'$shown'${why:+ ($why)}"
}

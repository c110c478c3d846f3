# What the test scripts share. Source it: it defines the functions below
# and the count of failed checks, and changes nothing else.
failures=0

# fail MESSAGE...: records a failed check, saying what was found.
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Ends the script: status 1 after any failed check, else PASS and 0.
finish() {
  [ "$failures" -eq 0 ] || exit 1
  echo PASS
  exit 0
}

# make_scratch FOLDER: sets scratch to a new folder of the script's own in
# FOLDER (made if need be), removed when the script ends. FOLDER itself,
# and anything else in it, is never removed.
make_scratch() {
  mkdir -p "$1" && scratch=$(mktemp -d "$1/scratch.XXXXXX") || exit 1
  trap 'rm -rf "$scratch"' EXIT
}

# snapshot PATH: the kind, name, size and time of everything in PATH and
# every file's SHA-256, or "absent", to compare before and after.
snapshot() {
  [ -e "$1" ] || { echo absent; return; }
  find "$1" -printf '%y %P %s %T@\n' | sort
  find "$1" -type f -exec sha256sum {} + | sort
}

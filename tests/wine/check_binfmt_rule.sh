#!/bin/bash
# The rule by which set-up makes 32-bit Wine startable changes the kernel's
# binfmt_misc registrations only where they are the project's own, checked
# without touching the machine's: wine_enable_i386 (tools/wine/wine-env.sh)
# runs against a fake binfmt_misc folder, a fake qemu-i386 and a fake
# 32-bit Wine loader, in a scratch folder of its own inside FOLDER:
#   check_binfmt_rule.sh FOLDER
# A registration is the project's own kind when its interpreter is the
# installed qemu-i386. It is replaced when it runs an older qemu than the
# installed one, or does not start 32-bit Wine; it is kept otherwise, and
# when someone disabled it. Any other registration is kept, and used when
# 32-bit Wine starts with it. Where none starts 32-bit programs, the
# installed qemu is registered. Registering needs root.
set -u
here=$(dirname "$(realpath "$0")")
source "$here/../test-lib.sh"
make_scratch "$1"
installed=10.0.2

# The fake loader: 32-bit Wine starts when this machine starts 32-bit
# programs itself (native), through an enabled entry marked as working
# (entry-runs), or through a registration written by the rule (register).
# Asked for qemu's version (QEMU_VERSION), it answers as the qemu that runs
# it.
cat > "$scratch/wine" <<'EOF'
#!/bin/bash
fake=$(dirname "$0")
entry=$fake/binfmt/qemu-i386
if [ -s "$fake/binfmt/register" ]; then
  version=$(cat "$fake/installed-version")
elif [ -f "$entry" ] && [ "$(head -n 1 "$entry")" = enabled ] && [ -f "$fake/entry-runs" ]; then
  version=$(cat "$fake/entry-version")
elif [ -f "$fake/native" ]; then
  version=native
else
  exit 126
fi
if [ -n "${QEMU_VERSION:-}" ]; then
  [ "$version" = native ] || echo "qemu-i386 version $version (fake)"
  exit 0
fi
[ "${1:-}" = --version ] && echo wine-8.0
EOF
cat > "$scratch/qemu-i386" <<'EOF'
#!/bin/bash
echo "qemu-i386 version $(cat "$(dirname "$0")/installed-version") (fake)"
EOF
chmod +x "$scratch/wine" "$scratch/qemu-i386"

# name | the entry before: none, or enabled|disabled, whose (ours|another
#   program's), its qemu's version, whether 32-bit Wine starts with it |
#   native | root | expected: kept or registered or replaced, and the
#   status, with the words that what it says must hold (the reason of a
#   replacement, or of a failure)
cases=(
  "programs start natively|none|native|root|kept 0"
  "nothing starts 32-bit programs|none||root|registered 0"
  "ours, as new as the installed qemu|enabled ours $installed starts||root|kept 0"
  "ours, newer than the installed qemu|enabled ours 11.0.0 starts||root|kept 0"
  "ours, older than the installed qemu|enabled ours 7.2.0 starts||root|replaced 0 it runs qemu 7.2.0, older than the installed 10.0.2"
  "ours, not starting 32-bit Wine|enabled ours $installed fails||root|replaced 0 32-bit Wine does not start with it"
  "ours, disabled by someone|disabled ours $installed starts||root|kept 1 disabled"
  "another program's, starting 32-bit Wine|enabled another 7.2.0 starts||root|kept 0"
  "another program's, not starting 32-bit Wine|enabled another $installed fails||root|kept 1 not this project's"
  "nothing starts them, not root|none|||kept 1 needs root"
  "ours, older, not root|enabled ours 7.2.0 starts|||kept 1 needs root"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name before native root expected <<< "$case"
  read -r outcome expected_status reason <<< "$expected"
  fake=$scratch/case
  rm -rf "$fake"
  mkdir -p "$fake/binfmt"
  cp "$scratch/wine" "$scratch/qemu-i386" "$fake/"
  echo "$installed" > "$fake/installed-version"
  : > "$fake/binfmt/register"
  [ -n "$native" ] && touch "$fake/native"
  if [ "$before" != none ]; then
    read -r state whose version starts <<< "$before"
    interpreter=$fake/qemu-i386
    [ "$whose" = ours ] || interpreter=/usr/libexec/qemu-binfmt/i386-binfmt-P
    printf '%s\ninterpreter %s\nflags: F\noffset 0\n' "$state" "$interpreter" > "$fake/binfmt/qemu-i386"
    echo "$version" > "$fake/entry-version"
    [ "$starts" = starts ] && touch "$fake/entry-runs"
  fi
  entry_before=$(cat "$fake/binfmt/qemu-i386" 2>/dev/null)

  said=$(
    OSEDITION_BINFMT_DIR=$fake/binfmt
    source "$here/../../tools/wine/wine-env.sh"
    QEMU_I386=$fake/qemu-i386 WINE32_LOADER=$fake/wine
    if [ -n "$root" ]; then may_register() { true; }; else may_register() { false; }; fi
    wine_enable_i386 2>&1
    got=$?
    echo "status $got ${WINE_I386_REASON:-}"
  )
  got_status=$(sed -n 's/^status \([0-9]*\).*/\1/p' <<< "$said")
  registered=$(cat "$fake/binfmt/register")
  entry_after=$(cat "$fake/binfmt/qemu-i386" 2>/dev/null)
  case $outcome in
    kept) [ -z "$registered" ] && [ "$entry_after" = "$entry_before" ] ;;
    registered) [[ $registered == *":$fake/qemu-i386:F" ]] && [ -z "$entry_before" ] ;;
    replaced) [[ $registered == *":$fake/qemu-i386:F" ]] && [ "$entry_after" = -1 ] ;;
  esac
  done_as_expected=$?
  if [ "$got_status" != "$expected_status" ] || [ "$done_as_expected" -ne 0 ] ||
     { [ -n "$reason" ] && ! grep -a -qF "$reason" <<< "$said"; }; then
    fail "$name: expected $outcome, status $expected_status${reason:+, saying: $reason}; got status $got_status, entry '$entry_after', registered '$registered'; said: $said"
  else
    echo "$name: $outcome, status $expected_status${reason:+ ($reason)}"
  fi
done
finish

#!/bin/bash
# What the make commands do where a Debian package they need is missing:
# a person's stops, naming it and make deps; root's installs it with
# apt-get (a stand-in here, which records what it was asked), then checks
# that dpkg holds it; and the list of what a command needs, as one
# dependency list, whose architectures are kept. On a copy of
# tools/deps.sh beside a package list that names a package no Debian has:
#   check_deps.sh DEPS_SH
set -u
source "$(dirname "$(realpath "$0")")/../test-lib.sh"
make_scratch
# nobody reads the copy, where the tests run as root.
chmod 755 "$scratch"
mkdir "$scratch/tools" "$scratch/bin"
cp "$1" "$scratch/tools/deps.sh" || exit 1
printf '%s\n' "tests: make, osedition-no-such-package" "wine: wine, wine32:i386" > "$scratch/tools/packages"
cat > "$scratch/bin/apt-get" <<'APT'
#!/bin/sh
echo "apt-get $*" >> "$APT_GET_LOG"
APT
chmod +x "$scratch/bin/apt-get"

# dpkg-checkbuilddeps says "Unmet build dependencies" in Debian 12, and
# "unmet build dependencies" in 13.
# name|runs as (person: nobody, where the tests run as root)|the needs|
#   the exit status|what it must say|what apt-get must have been asked
cases=(
  "a person|person|all|1|build dependencies: osedition-no-such-package|"
  "root|root|tests|1|dpkg does not hold every package installed|satisfy -y -q dpkg-dev, make, osedition-no-such-package"
  "a need not listed|person|fuzz|2|lists none of: fuzz|"
  "the list of two needs|person|--list tests wine|0|make, osedition-no-such-package, wine, wine32:i386|"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name who needs status must_say asked <<< "$case"
  read -ra needs <<< "$needs"
  as=()
  if [ "$who" = person ] && [ "$(id -u)" -eq 0 ]; then
    as=(setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$scratch")
  elif [ "$who" = root ] && [ "$(id -u)" -ne 0 ]; then
    echo "$name: runs where the tests run as root"
    continue
  fi
  : > "$scratch/apt-get.log"
  chmod 666 "$scratch/apt-get.log"
  said=$(env PATH="$scratch/bin:$PATH" APT_GET_LOG="$scratch/apt-get.log" "${as[@]}" \
           "$scratch/tools/deps.sh" "${needs[@]}" 2>&1 < /dev/null)
  got=$?
  log=$(cat "$scratch/apt-get.log")
  if [ "$got" -ne "$status" ] || [[ $said != *"$must_say"* ]]; then
    fail "$name: exit $got, expected $status and '$must_say'; said: $said"
  elif [ -n "$asked" ] && [[ $log != *"$asked"* ]]; then
    fail "$name: apt-get was asked: '$log', expected '$asked'"
  elif [ -z "$asked" ] && [ -n "$log" ]; then
    fail "$name: apt-get was run: $log"
  else
    echo "$name: exit $got: $(grep -F -- "$must_say" <<< "$said")"
  fi
done
finish

#!/bin/bash
# The zip check fails on zips that Explorer would open otherwise than the
# release's, or not at all, each made here with one fault, and passes on
# one made as make release makes it:
#   check_zip_fails.sh
set -u
here=$(dirname "$(realpath "$0")")
source "$here/../test-lib.sh"
make_scratch
cd "$scratch" || exit 1
seq 1 5000 > README.txt
chmod 644 README.txt

# name|the zip's name|how zip makes it, of README.txt (run by bash)|what
#   the check must say in failing (nothing: it passes)
cases=(
  "as make release makes it|osedition-1.0.0-windows.zip|zip -X -D -q \"\$1\" README.txt|"
  "a name without the version|osedition-windows.zip|zip -X -D -q \"\$1\" README.txt|not osedition-1.0.0-windows.zip"
  "a name with another version|osedition-1.0-windows.zip|zip -X -D -q \"\$1\" README.txt|not osedition-1.0.0-windows.zip"
  "an entry compressed with bzip2|osedition-1.0.0-windows.zip|zip -X -D -q -Z bzip2 \"\$1\" README.txt|README.txt is compressed as 'bzipped'"
  "a read-only entry|osedition-1.0.0-windows.zip|chmod 444 README.txt && zip -X -D -q \"\$1\" README.txt; chmod 644 README.txt|README.txt has the MS-DOS attributes 01"
  "an encrypted entry|osedition-1.0.0-windows.zip|zip -X -D -q -P secret \"\$1\" README.txt|README.txt is encrypted"
)
made=0
for case in "${cases[@]}"; do
  IFS='|' read -r name zip make must_say <<< "$case"
  mkdir "$((++made))"
  bash -c "$make" _ "$made/$zip" || { fail "$name: zip failed"; continue; }
  said=$("$here/check_zip.sh" "$made/$zip" 1.0.0 2>&1)
  judge "$name" $? "$said" "$must_say"
done
finish

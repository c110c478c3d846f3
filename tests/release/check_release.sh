#!/bin/bash
# make release, twice, on a snapshot of SOURCE_DIR's tracked files
# (release-lib.sh), and what it wrote; then what it refuses:
#   check_release.sh SOURCE_DIR PROGRAM32 PROGRAM64
# The second run, in a hostile environment and checkout, must write the
# first's bytes; DIST's name, which holds quotes and commands, is used as
# written; the zip holds the presets' programs (PROGRAM32, PROGRAM64) and
# Windows text; SHA256SUMS, BUILDINFO (check_buildinfo.sh) and the zip
# (check_zip.sh) hold what they claim; nothing else in DIST is touched,
# and nothing is left in TMPDIR.
set -u
source_dir=$1 program32=$2 program64=$3
here=$(dirname "$(realpath "$0")")
source "$here/release-lib.sh"
release_test_setup "$program32" "$program64"
dist_name="out dir/it's \`touch ran-a-command\` \$HOME \$(shell touch ran-by-make)"
dist=$scratch/$dist_name
first=$scratch/first/$dist_name

echo "make release, as a person types it"
release "first/$dist_name" || { cat "$scratch/first/$dist_name.log"; echo "FAIL: make release failed"; exit 1; }
cat "$scratch/first/$dist_name.log"
left_in_tmp "the first release"

mkdir -p "$dist"
echo "someone's notes" > "$dist/notes.txt"
hostile=$scratch/hostile
mkdir -p "$hostile"
echo '#error the caller'"'"'s include path reached the build' > "$hostile/stdio.h"
echo '#error an untracked file reached the build' > "$clone/stdio.h"
commit=$(own_git -C "$clone" rev-parse HEAD) &&
  blob=$(echo "not the commit's README" | own_git -C "$clone" hash-object -w --stdin) &&
  tree=$(own_git -C "$clone" ls-tree HEAD | sed "s/ [0-9a-f]*"$'\t'"README.md\$/ $blob"$'\t'"README.md/" |
           own_git -C "$clone" mktree) &&
  replacement=$(own_git -C "$clone" commit-tree -m "not the commit" "$tree") &&
  own_git -C "$clone" replace "$commit" "$replacement" &&
  own_git -C "$clone" config filter.osedition-test.smudge "sed s/a/b/" &&
  printf '*.md export-ignore\n*.cpp filter=osedition-test\n' > "$clone/.git/info/attributes" || exit 1
echo "make release again, in a hostile environment"
(
  umask 077
  export CFLAGS=-fno-omit-frame-pointer CXXFLAGS="-fno-omit-frame-pointer -DNDEBUG=0" \
    CPPFLAGS=-DOSEDITION_HOSTILE LDFLAGS=-Wl,--stack,4194304 RCFLAGS="-l 0x407" \
    CPATH=$hostile CPLUS_INCLUDE_PATH=$hostile ZIPOPT=-0 TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 \
    GIT_DIR=$scratch/no-repository
  release "$dist_name"
) || { cat "$scratch/$dist_name.log"; echo "FAIL: make release failed in a hostile environment"; exit 1; }
cat "$scratch/$dist_name.log"
left_in_tmp "the release in a hostile environment"
rm "$clone/stdio.h" "$clone/.git/info/attributes"
own_git -C "$clone" replace -d "$commit" > /dev/null || exit 1
own_git -C "$clone" config --unset filter.osedition-test.smudge
[ ! -e "$clone/ran-a-command" ] || fail "a backtick in DIST ran a command"
[ ! -e "$clone/ran-by-make" ] || fail "make ran a \$(shell ...) in DIST"
[ "$(cat "$dist/notes.txt")" = "someone's notes" ] || fail "someone's file in DIST was not left as it was"
rm "$dist/notes.txt"
echo "DIST '$dist_name' used as written, what it held left as it was; the second run, in a hostile environment, beside the first:"
same_release "$dist" "$first"
zips=("$dist"/osedition-*-windows.zip)
zip=${zips[0]}

members=$(unzip -Z1 "$zip" | tr '\n' ' ')
[ "$members" = "LICENSE.txt README.txt osedition.exe x64/osedition.exe " ] ||
  fail "the zip holds $members"
# A zip stores local time in steps of two seconds, rounding up; the
# package stores UTC.
epoch=$(git -C "$clone" log -1 --format=%ct)
stamp=$(TZ=UTC date -d "@$((epoch + epoch % 2))" +%Y%m%d.%H%M%S)
stamps=$(unzip -Z -T "$zip" | awk '/^-/ { print $7 }' | sort -u)
[ "$stamps" = "$stamp" ] || fail "zip timestamps $stamps, expected the commit's, $stamp"

unpacked=$scratch/unpacked
mkdir -p "$unpacked"
unzip -q "$zip" -d "$unpacked" || fail "unzip failed"
cmp -s "$unpacked/osedition.exe" "$program32" || fail "osedition.exe is not $program32"
cmp -s "$unpacked/x64/osedition.exe" "$program64" || fail "x64/osedition.exe is not $program64"

# Windows text: every line ends in CR LF, and no CR stands elsewhere.
for text in LICENSE.txt README.txt; do
  lines=$(wc -l < "$unpacked/$text")
  carriage_returns=$(tr -cd '\r' < "$unpacked/$text" | wc -c)
  ended_by_crlf=$(grep -a -c $'\r$' "$unpacked/$text")
  if [ "$lines" -eq 0 ] || [ "$carriage_returns" -ne "$lines" ] || [ "$ended_by_crlf" -ne "$lines" ] ||
     [ "$(tail -c 2 "$unpacked/$text" | od -An -tx1 | tr -d ' \n')" != 0d0a ]; then
    fail "$text is not Windows text: $lines line ends, $ended_by_crlf of them CR LF, $carriage_returns CRs"
  fi
done
readme=$unpacked/README.txt
tr -d '\r' < "$unpacked/LICENSE.txt" | cmp -s - "$source_dir/LICENSE" || fail "LICENSE.txt is not LICENSE"
differs=$(diff <(sed '/^<!-- source only/,/^<!-- end of source only -->$/d
                      /^<!-- example: [^ ]* -->$/d' "$source_dir/README.md") <(tr -d '\r' < "$readme"))
[ -z "$differs" ] ||
  fail "README.txt is not README.md without its sections for the source alone and the tests' markers: $differs"
build_talk=$(grep -a -n -i -E 'qemu|debootstrap|ctest|apt-get|make (run|test|deps)|<!--' "$readme")
[ -z "$build_talk" ] || fail "README.txt speaks of building and testing: $build_talk"
grep -a -q -F 'Windows Server 2008 R2' "$readme" || fail "README.txt does not name Windows Server 2008 R2"
echo "README.txt and LICENSE.txt: Windows text; README.txt is README.md for administrators"

cp "$dist"/* "$unpacked/"
(cd "$unpacked" && sha256sum -c SHA256SUMS) || fail "sha256sum -c SHA256SUMS failed"
listed=$(awk '{ print $2 }' "$dist/SHA256SUMS" | sort | tr '\n' ' ')
shipped=$( (echo BUILDINFO; basename "$zip"; unzip -Z1 "$zip") | sort | tr '\n' ' ')
[ "$listed" = "$shipped" ] || fail "SHA256SUMS lists $listed, not $shipped"

"$here/check_buildinfo.sh" "$dist/BUILDINFO" "$clone" none || fail "BUILDINFO does not hold what it claims: above"
version=$(sed -n 's/^project(osedition VERSION \([^ ]*\) .*/\1/p' "$clone/CMakeLists.txt")
"$here/check_zip.sh" "$zip" "$version" || fail "the zip is not as Explorer should open it: above"
unreadable=$(find "$dist" -type f ! -perm -0444 -printf '%f (%m) ')
[ -z "$unreadable" ] || fail "published files that not all may read: $unreadable"

# expect_refusal NAME NAMED: make release into DIST must fail with a
# message naming NAMED, and leave DIST as it was.
expect_refusal() {
  local before
  before=$(snapshot "$dist")
  if release "$dist_name"; then
    fail "$1: make release went ahead"
  elif ! grep -a -qF "$2" "$scratch/$dist_name.log"; then
    fail "$1: the message does not name '$2': $(tail -n 2 "$scratch/$dist_name.log")"
  elif [ "$(snapshot "$dist")" != "$before" ]; then
    fail "$1: DIST was changed"
  else
    echo "$1: refused, DIST left as it was: $(grep -a -F "$2" "$scratch/$dist_name.log")"
  fi
  left_in_tmp "$1"
}

echo "make release, where it must refuse"
echo edited >> "$clone/README.md"
expect_refusal "an edited tracked file" "tracked files differ"
own_git -C "$clone" checkout -q -- README.md
echo "an earlier release" > "$dist/osedition-0.9.0-windows.zip"
expect_refusal "a DIST that holds another version's release" "holds osedition-0.9.0-windows.zip, another version's release"
rm "$dist/osedition-0.9.0-windows.zip"
# Said before the build, not after it.
: > "$scratch/a file"
if release "a file"; then
  fail "a DIST that is a file: make release went ahead"
elif ! grep -a -qF "cannot write into $scratch/a file" "$scratch/a file.log" ||
     grep -a -q "^release: building" "$scratch/a file.log"; then
  fail "a DIST that is a file: not refused before the build: $(tail -n 2 "$scratch/a file.log")"
else
  echo "a DIST that is a file: refused before the build: $(grep -a -F "cannot write" "$scratch/a file.log")"
fi

# name|the line added to README.md|what the refusal says
added_line="README.md, line $(($(wc -l < "$clone/README.md") + 1))"
unfit_readmes=(
  "a source-only section without its end|<!-- source only: not ended -->|$added_line: a source-only section without its end"
  "the end of a source-only section alone|<!-- end of source only -->|$added_line: the end of a source-only section that did not begin"
  "another comment|see <!-- a note -->|$added_line: a comment, which Notepad would show"
  "a line ended by CR LF|a line from a Windows editor"$'\r'"|$added_line: a carriage return"
  "a character outside ASCII|a dash "$'\xe2\x80\x94'" in UTF-8|$added_line: a character outside ASCII"
  "a fence line|\`\`\`bat|$added_line: a fence line, which Notepad would show"
  "a fence line of tildes, indented|  ~~~|$added_line: a fence line, which Notepad would show"
  "a heading marked with #|## Notes|$added_line: a heading marked with #, which Notepad would show"
)
for unfit in "${unfit_readmes[@]}"; do
  IFS='|' read -r name line says <<< "$unfit"
  echo "$line" >> "$clone/README.md"
  own_git -C "$clone" commit -q -a -m "$name"
  expect_refusal "a README.md with $name" "$says"
  own_git -C "$clone" reset -q --hard HEAD~1
done
finish

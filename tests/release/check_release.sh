#!/bin/bash
# Runs `make release` twice, side by side, in two checkouts of one commit,
# and checks what it wrote, then that it refuses what it must and keeps
# what it did not write:
#   check_release.sh SOURCE_DIR PROGRAM32 PROGRAM64
# It releases a snapshot of SOURCE_DIR's tracked files as they are now, in
# a scratch folder of its own (see release-lib.sh) outside SOURCE_DIR's
# checkout, in TMPDIR: it makes folders there that others may write into,
# which root's make refuses in a checkout.
# - DIST_DIR's name holds blanks, an apostrophe, a $ and backticks around a
#   command: it is used as written, and the command never runs.
# - The second run, into a DIST_DIR that holds a made-up previous release
#   of the same version, which it replaces, runs in a hostile environment
#   (compiler, linker, resource compiler and zip options, an include path,
#   a time zone, a umask, another git repository) with an untracked stdio.h
#   that stops any compilation at the top of the tree, and a replacement of
#   its commit (refs/replace/) with another README.md: it must write the
#   first run's files byte for byte, the zip, SHA256SUMS and BUILDINFO.
# - The zip must hold LICENSE.txt, README.txt, osedition.exe and
#   x64/osedition.exe, in that order, each stamped with the commit's time;
#   its programs must be PROGRAM32 and PROGRAM64, the builds the other tests
#   ran: a clean build in other folders, at another time, gives the very
#   bytes of each preset's build, so no path or link time reaches a
#   program. Every other file of it must end each line with CR LF, as
#   Notepad before Windows 10 needs: LICENSE.txt is the source's LICENSE
#   so, and README.txt the source's README.md without its sections for the
#   source alone and the tests' markers, and no other line. That README,
#   the administrators', must name Windows Server 2008 R2, show no "<!--",
#   no Markdown fence line and no heading marked with #, and say nothing of
#   the build and its tests, not make run nor make test, which the source's
#   README.md names. (The texts that README.md gives, and so README.txt,
#   are readme.texts's to check.) Beside the unpacked files, `sha256sum -c
#   SHA256SUMS` must pass, and SHA256SUMS must list every file of the zip;
#   it and BUILDINFO end their lines with LF alone. BUILDINFO must name the
#   commit, its time, the environment and the installed versions of the
#   packages that made the programs and the text files, and say that the
#   programs are unsigned, naming no certificate.
# - A README.md whose section for the source alone does not end, or ends
#   without beginning, or that holds another comment, a fence line or a
#   heading marked with #, which Notepad would show, or a carriage return,
#   or a character outside ASCII, a tree with an edited tracked file, or
#   with git attributes that change what git archive writes out of the
#   commit, and a DIST_DIR holding anything but a release's files (a file,
#   or a folder named as a release's zip), and, as root, a DIST_DIR that
#   others may write into, or that is to be made in a folder that others
#   may write into, or that sits in one (where they could swap it for a
#   link), must be refused with a message that names it, and be left as it
#   was.
# - No release may leave a scratch folder of its own. (A file put into
#   DIST_DIR, and Ctrl-C, while a release is being built are
#   check_release_during_build.sh's; the step that puts a release into
#   DIST_DIR is interrupted at each of its calls by
#   check_publish_interrupted.sh.)
set -u
source_dir=$1 program32=$2 program64=$3
source "$(dirname "$(realpath "$0")")/release-lib.sh"
release_test_setup "${TMPDIR:-/tmp}" "$program32" "$program64"
dist_name="out dir/it's \`touch ran-a-command\` \$HOME"
dist=$scratch/$dist_name
first=$scratch/first/$dist_name

# The two runs build side by side, each in a checkout of its own: make
# holds a checkout's lock for the whole of a release.
first_clone=$scratch/first-source
own_git clone -q "$clone" "$first_clone" || { echo "FAIL: cannot clone $clone"; exit 1; }
release_in "$first_clone" "first/$dist_name" &
first_run=$!

version=$(sed -n 's/^project(osedition VERSION \([^ ]*\) .*/\1/p' "$clone/CMakeLists.txt")
[ -n "$version" ] || { echo "FAIL: no version in $clone/CMakeLists.txt"; exit 1; }
fake_release "$dist" "$version" previous || exit 1
hostile=$scratch/hostile
mkdir -p "$hostile"
echo '#error the caller'"'"'s include path reached the build' > "$hostile/stdio.h"
echo '#error an untracked file reached the build' > "$clone/stdio.h"
# A replacement of the commit (refs/replace/) whose tree has another
# README.md: the release is the commit's own, whose name BUILDINFO gives.
commit=$(own_git -C "$clone" rev-parse HEAD) &&
  blob=$(echo "not the commit's README" | own_git -C "$clone" hash-object -w --stdin) &&
  tree=$(own_git -C "$clone" ls-tree HEAD | sed "s/ [0-9a-f]*"$'\t'"README.md\$/ $blob"$'\t'"README.md/" |
           own_git -C "$clone" mktree) &&
  replacement=$(own_git -C "$clone" commit-tree -m "not the commit" "$tree") &&
  own_git -C "$clone" replace "$commit" "$replacement" || exit 1
(
  umask 077
  CFLAGS=-fno-omit-frame-pointer CXXFLAGS="-fno-omit-frame-pointer -DNDEBUG=0" \
    CPPFLAGS=-DOSEDITION_HOSTILE LDFLAGS=-Wl,--stack,4194304 RCFLAGS="-l 0x407" \
    CPATH=$hostile CPLUS_INCLUDE_PATH=$hostile ZIPOPT=-0 TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 \
    GIT_DIR=$scratch/no-repository release "$dist_name"
)
second_status=$?
wait "$first_run" || {
  cat "$scratch/first/$dist_name.log"
  echo "FAIL: make release (first run) failed"
  exit 1
}
cat "$scratch/first/$dist_name.log"
[ "$second_status" -eq 0 ] || {
  cat "$scratch/$dist_name.log"
  echo "FAIL: make release (second run, hostile environment, untracked stdio.h) failed"
  exit 1
}
rm "$clone/stdio.h"
own_git -C "$clone" replace -d "$commit" > /dev/null || exit 1
for checkout in "$first_clone" "$clone"; do
  [ ! -e "$checkout/ran-a-command" ] || fail "a backtick in DIST ran a command in $checkout"
done
echo "DIST '$dist_name' used as written, no command run; the second run, in a hostile environment, beside the first:"
zips=("$dist"/osedition-*-windows.zip)
[[ ${#zips[@]} -eq 1 && -f ${zips[0]} ]] || { echo "FAIL: no single package in $(ls "$dist")"; exit 1; }
zip=${zips[0]}
same_release "$dist" "$first"

members=$(unzip -Z1 "$zip" | tr '\n' ' ')
[ "$members" = "LICENSE.txt README.txt osedition.exe x64/osedition.exe " ] ||
  fail "the zip holds $members"
# A zip stores local time in steps of two seconds, rounding up; the package
# stores UTC.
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
while IFS= read -r -d '' text; do
  lines=$(wc -l < "$text")
  carriage_returns=$(tr -cd '\r' < "$text" | wc -c)
  ended_by_crlf=$(grep -a -c $'\r$' "$text")
  last_two=$(tail -c 2 "$text" | od -An -tx1 | tr -d ' \n')
  if [ "$lines" -eq 0 ] || [ "$carriage_returns" -ne "$lines" ] ||
     [ "$ended_by_crlf" -ne "$lines" ] || [ "$last_two" != 0d0a ]; then
    fail "${text#"$unpacked"/} is not Windows text: $lines line ends, $ended_by_crlf of them CR LF, $carriage_returns CRs, ending in $last_two"
  fi
done < <(find "$unpacked" -type f ! -name '*.exe' -print0)
readme=$unpacked/README.txt
# README.txt is read in Notepad, and its examples copied from there: no
# Markdown fence line and no heading marked with #, which would show as
# written (and a fence line would go into a script along with its code).
markdown_marks=$(tr -d '\r' < "$readme" | grep -a -n -E '^ {0,3}(```|~~~|#{1,6}([ \t]|$))')
[ -z "$markdown_marks" ] ||
  fail "README.txt has fence lines or headings marked with #, which Notepad shows as written: $markdown_marks"
tr -d '\r' < "$unpacked/LICENSE.txt" | cmp -s - "$source_dir/LICENSE" ||
  fail "LICENSE.txt is not the source's LICENSE"
# README.txt is README.md without its sections for the source alone and the
# tests' markers: no other line left out, none added.
differs=$(diff <(sed '/^<!-- source only/,/^<!-- end of source only -->$/d
                      /^<!-- example: [^ ]* -->$/d' "$source_dir/README.md") \
               <(tr -d '\r' < "$readme"))
[ -z "$differs" ] ||
  fail "README.txt is not the source's README.md without its sections for the source alone and the tests' markers: $differs"
# The README is the administrators': nothing of how the program is built
# and tested, and no comment, which Notepad would show.
build_talk=$(grep -a -n -i -E 'binfmt|qemu|flock|debootstrap|ctest|apt-get|make (run|test|deps)' "$readme")
[ -z "$build_talk" ] || fail "README.txt speaks of building and testing: $build_talk"
comments=$(grep -a -n -F '<!--' "$readme")
[ -z "$comments" ] || fail "README.txt shows comments: $comments"
for command in 'make run' 'make test'; do
  grep -a -q -F "\`$command\`" "$source_dir/README.md" || fail "the source's README.md does not name $command"
done
grep -a -q -F 'Windows Server 2008 R2' "$readme" || fail "README.txt does not name Windows Server 2008 R2"
echo "README.txt and LICENSE.txt: Windows text; README.txt is README.md for administrators, and names Windows Server 2008 R2"

cp "$dist"/* "$unpacked/"
(cd "$unpacked" && sha256sum -c SHA256SUMS) || fail "sha256sum -c SHA256SUMS failed"
# As the README says, and as the tools that check them read them.
for listing in SHA256SUMS BUILDINFO; do
  ! grep -a -q $'\r' "$dist/$listing" || fail "$listing has a carriage return: its lines end with LF alone"
done
listed=$(awk '{ print $2 }' "$dist/SHA256SUMS" | sort | tr '\n' ' ')
shipped=$( (echo BUILDINFO; basename "$zip"; unzip -Z1 "$zip") | sort | tr '\n' ' ')
[ "$listed" = "$shipped" ] || fail "SHA256SUMS lists $listed, not $shipped"

buildinfo=$dist/BUILDINFO
cat "$buildinfo"
grep -a -qx "Commit: $(git -C "$clone" rev-parse HEAD)" "$buildinfo" || fail "BUILDINFO names another commit"
grep -a -qx "Source-Date-Epoch: $epoch" "$buildinfo" || fail "BUILDINFO names another time"
grep -a -qx "Signatures: none" "$buildinfo" || fail "BUILDINFO does not say the programs are unsigned"
signer=$(grep -a '^Signing-Certificate' "$buildinfo") &&
  fail "BUILDINFO of an unsigned release names a signing certificate: $signer"
grep -a -q "^Build-Environment: PATH=/usr/bin:/bin LC_ALL=C TZ=UTC SOURCE_DATE_EPOCH=$epoch" "$buildinfo" ||
  fail "BUILDINFO does not name the build's environment"
build_depends=$("$clone/tools/packages-of.sh" setup release)
grep -a -qxF "Build-Depends: $build_depends" "$buildinfo" ||
  fail "BUILDINFO does not name what make release installs, $build_depends"
packages=$(sed -n 's/^ \([^ ]*\) (= \(.*\))$/\1 \2/p' "$buildinfo")
# The awk that wrote the text files, as the release's PATH finds it.
awk_package=$(dpkg-query -S "$(realpath "$(PATH=/usr/bin:/bin command -v awk)")" | cut -d: -f1)
for needed in cmake zip "$awk_package" binutils-mingw-w64-i686 binutils-mingw-w64-x86-64 \
              g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32 \
              mingw-w64-common mingw-w64-i686-dev mingw-w64-x86-64-dev; do
  grep -a -q "^$needed " <<< "$packages" || fail "BUILDINFO does not list $needed"
done
while read -r package listed_version; do
  installed=$(dpkg-query -W -f='${Version}' "$package" 2>/dev/null)
  [ "$installed" = "$listed_version" ] ||
    fail "BUILDINFO lists $package $listed_version, installed: ${installed:-none}"
done <<< "$packages"

# expect_refusal NAME DIST NAMED: make release into $scratch/DIST must fail
# with a message naming NAMED, and leave DIST as it was, or absent.
expect_refusal() {
  local name=$1 target=$2 named=$3 before
  before=$(snapshot "$scratch/$target")
  if release "$target"; then
    fail "$name: make release succeeded"
  elif ! grep -a -qF "$named" "$scratch/$target.log"; then
    fail "$name: the message does not name $named: $(tail -n 2 "$scratch/$target.log")"
  elif [ "$(snapshot "$scratch/$target")" != "$before" ]; then
    fail "$name: $target was changed"
  else
    echo "$name: refused, $target left as it was: $(grep -a -F "$named" "$scratch/$target.log")"
  fi
}

echo edited >> "$clone/README.md"
expect_refusal "an edited tracked file" no-dist README.md
git -C "$clone" checkout -q -- README.md

# A README.md that cannot be made into README.txt, committed.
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
  "a heading of a lone #|#|$added_line: a heading marked with #, which Notepad would show"
)
for unfit in "${unfit_readmes[@]}"; do
  IFS='|' read -r name line says <<< "$unfit"
  echo "$line" >> "$clone/README.md"
  own_git -C "$clone" commit -q -a -m "$name"
  expect_refusal "a README.md with $name" no-dist "$says"
  own_git -C "$clone" reset -q --hard HEAD~1
done

# git attributes of the checkout alone, not of the commit.
attributes=$(git -C "$clone" rev-parse --git-path info/attributes)
[[ $attributes == /* ]] || attributes=$clone/$attributes
mkdir -p "$(dirname "$attributes")"
echo '*.md export-ignore' > "$attributes"
expect_refusal "an export attribute of the checkout" no-dist "left a file of"
own_git -C "$clone" config filter.osedition-test.smudge "sed s/a/b/"
echo '*.cpp filter=osedition-test' > "$attributes"
# Root's make refuses the filter's setting before the release looks.
filter_refusal="a filter or attribute of this checkout changed them"
[ "$(id -u)" -ne 0 ] ||
  filter_refusal="sets filter.osedition-test.smudge, which a plain clone's configuration does not"
expect_refusal "a filter of the checkout" no-dist "$filter_refusal"
rm "$attributes"
own_git -C "$clone" config --unset filter.osedition-test.smudge

mkdir "$scratch/someones"
echo keep > "$scratch/someones/notes.txt"
expect_refusal "a DIST_DIR holding someone's file" someones notes.txt

mkdir -p "$scratch/folder-as-zip/osedition-mine-windows.zip"
echo keep > "$scratch/folder-as-zip/osedition-mine-windows.zip/notes.txt"
expect_refusal "a DIST_DIR holding a folder named as a release's zip" folder-as-zip \
  osedition-mine-windows.zip

# Root's release into folders where other users could put a link where it
# writes: DIST_DIR itself, the folder it is to be made in, or one on its
# way. (A user namespace stands in for root where the tests do not run as
# root.)
release_launcher=("${as_root[@]}")
mkdir -m 1777 "$scratch/shared"
expect_refusal "root's, into a DIST_DIR that others may write into" shared \
  "root's release goes only into a folder of root's that no one else may write into"
mkdir -m 0777 "$scratch/open"
expect_refusal "root's, into a DIST_DIR to be made where others may write" open/dist \
  "root's release goes only into a folder of root's that no one else may write into"
mkdir -p "$scratch/open/roots" && chmod 0755 "$scratch/open/roots"
expect_refusal "root's, into a DIST_DIR of root's in a folder where others may write" open/roots \
  "/open/roots sits in $(realpath "$scratch/open"), which others may write into"
release_launcher=()

echo keep > "$dist/notes.txt"
expect_refusal "a previous release beside someone's file" "$dist_name" notes.txt
rm "$dist/notes.txt"

scratch_folders_left "the releases so far" "$first_clone" "$clone"
finish

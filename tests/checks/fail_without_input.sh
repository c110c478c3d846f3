#!/bin/bash
# Every check script fails when what it checks did not happen: its input
# is missing or empty, or wrong, or what should make it is a stand-in that
# makes nothing. Each must fail saying why, and none may skip (exit 77)
# instead, even where skips are allowed.
#   fail_without_input.sh
set -u
here=$(dirname "$(realpath "$0")")
tests=$here/..
top=$here/../..
source "$here/../test-lib.sh"
make_scratch
: > "$scratch/empty.exe"
echo 'not a program' > "$scratch/text.exe"
mkdir -p "$scratch/no-scripts" && git init -q "$scratch/no-scripts" || exit 1
# A wrestool that lists one manifest, with the ID 1, and takes out the
# program's own manifest in UTF-16, which declares itself UTF-8; beside a
# runner that reads it back as Windows would read the right one.
mkdir "$scratch/utf16-wrestool" || exit 1
iconv -f UTF-8 -t UTF-16LE < "$top/app/osedition.manifest" > "$scratch/utf16-wrestool/manifest" || exit 1
cat > "$scratch/utf16-wrestool/wrestool" <<'WRESTOOL'
#!/bin/sh
case $1 in
  -l) echo "--type=24 --name=1 --language=1033 [type=manifest offset=0x1 size=1000]" ;;
  *) cat "$(dirname "$0")/manifest" ;;
esac
WRESTOOL
chmod +x "$scratch/utf16-wrestool/wrestool"

# name|what the check must say in failing|its command, run by bash with
#   the scratch folder as $1, the tests' folder as $2 and the checkout's as
#   $3
cases=(
  "README's texts: README missing|no README|\"\$2\"/readme/check_readme_texts.sh \"\$1/missing.md\" \"\$1/missing\""
  "README's texts: no expected texts|gave no expected texts|\"\$2\"/readme/check_readme_texts.sh \"\$3/README.md\" true"
  "README's texts' test: no expected texts|gave no expected texts|\"\$2\"/readme/check_readme_texts_fails.sh \"\$3/README.md\" true"
  "size: programs missing|missing.exe is missing or empty|\"\$2\"/size/check_size.sh \"\$1/missing.exe\" \"\$1/missing.exe\" 1.15"
  "size: programs empty|empty.exe is missing or empty|\"\$2\"/size/check_size.sh \"\$1/empty.exe\" \"\$1/empty.exe\" 1.15"
  "size: the largest ratio not a number|the largest ratio is a number, not 'many'|\"\$2\"/size/check_size.sh \"\$1/text.exe\" \"\$1/text.exe\" many"
  "PE headers: an objdump that prints nothing|printed no headers|\"\$2\"/pe/check_pe_headers.sh true \"\$1/text.exe\" pe32 \"\$2\"/pe/imports.txt"
  "PE headers: program missing|cannot read|\"\$2\"/pe/check_pe_headers.sh objdump \"\$1/missing.exe\" pe32 \"\$2\"/pe/imports.txt"
  "PE headers: no list of imports|no list of imports|\"\$2\"/pe/check_pe_headers.sh objdump \"\$1/text.exe\" pe32 \"\$1/missing.txt\""
  "version resource: program missing|wrestool cannot read|\"\$2\"/resource/check_version_resource.sh 1.0.0 probe.exe \"\$1/missing.exe\" true"
  "manifest: program missing|wrestool cannot read|\"\$2\"/resource/check_manifest.sh probe.exe \"\$1/missing.exe\" true"
  "manifest: not a program|expected one, with the ID 1|\"\$2\"/resource/check_manifest.sh probe.exe \"\$1/text.exe\" true"
  "manifest: in UTF-16|the manifest is not UTF-8 text (a NUL byte|PATH=\"\$1/utf16-wrestool:\$PATH\" \"\$2\"/resource/check_manifest.sh probe.exe \"\$1/text.exe\" sh -c 'echo RunLevel=asInvoker UiAccess=0'"
  "scripted program: no expected texts|gave no expected text for the platform|OSEDITION_TEST_PLATFORM='2 6 0 1 1' \"\$2\"/program/check_scripted_output.sh \"\$1/missing\" text -- true"
  "scripted program: no script|usage:|\"\$2\"/program/check_scripted_output.sh true text -- true"
  "scripted program: neither text nor nothing|usage:|OSEDITION_TEST_PLATFORM='2 6 0 1 1' \"\$2\"/program/check_scripted_output.sh true '' -- true"
  "scripted program: no text expected where the case prints one|which this case says prints a text|OSEDITION_TEST_PLATFORM='2 6 0 1 1' \"\$2\"/program/check_scripted_output.sh true text -- true"
  "scripted program: a text expected where the case prints none|for which this case says the program prints nothing|OSEDITION_TEST_PLATFORM='2 5 1 1 1' \"\$2\"/program/check_scripted_output.sh echo nothing -- sh -c 'printf %s \"2 5 1 1 1\" 2> /dev/null; exit 0'"
  "output: program missing|no arguments: exit status 127|\"\$2\"/program/check_output.sh '' \"\$1/missing.exe\""
  "fuzz: fuzzer missing|not found|\"\$2\"/fuzz/run_fuzzer.sh \"\$1/missing\" \"\$1/corpus\" \"\$1/seeds\" \"\$1/failing\""
  "Wine case: no version it stands for|usage:|\"\$2\"/wine/check_on_wine.sh --width 64 vista probe.exe \"\$1/osedition.exe\" true"
  "Wine case: no width|usage:|\"\$2\"/wine/check_on_wine.sh --stands-for '2 6 0 1' vista probe.exe \"\$1/osedition.exe\" true"
  "Wine case: the program not named osedition.exe|PROGRAM is named osedition.exe|\"\$2\"/wine/check_on_wine.sh --stands-for '2 6 0 1' --width 64 vista \"\$1/text.exe\" \"\$1/missing.exe\" true"
  "Wine case: the probe missing|no probe|\"\$2\"/wine/check_on_wine.sh --stands-for '2 6 0 1' --width 64 vista \"\$1/missing.exe\" \"\$1/osedition.exe\" true"
  "Wine case: a runner that runs nothing|the probe did not run as vista|\"\$2\"/wine/check_on_wine.sh --stands-for '2 6 0 1' --width 64 vista \"\$1/text.exe\" \"\$1/osedition.exe\" true"
  "README example: no README|cannot open|\"\$2\"/wine/readme_example.sh \"\$1/missing.md\" edition.bat"
  "Wine runner: no prefix|usage:|\"\$3\"/tools/wine/run.sh --windows vista cmd /c ver"
  "Wine runner's versions: no runner|usage:|\"\$2\"/wine/check_runner_version.sh"
  "Wine runner's versions: a runner that runs nothing|set to XP: exit 0, expected 0 and|\"\$2\"/wine/check_runner_version.sh true"
  "Wine runner's folders: no runner|usage:|\"\$2\"/wine/check_runner_folders.sh"
  "Wine runner's folders: a runner that runs nothing|cmd printed '', expected 'hello'|\"\$2\"/wine/check_runner_folders.sh true"
  "signed programs on Wine: none left|no signed program|\"\$2\"/release/check_signed_on_wine.sh \"\$1/no-signed\" \"\$1/missing.exe\" \"\$1/missing.exe\" true"
  "release: no built programs|is missing: build both Windows presets first|\"\$2\"/release/check_release.sh \"\$3\" \"\$1/missing.exe\" \"\$1/missing.exe\""
  "signing: no built programs|is missing: build both Windows presets first|\"\$2\"/release/check_signing.sh \"\$3\" \"\$1/missing.exe\" \"\$1/missing.exe\" \"\$1/signed\""
  "a test interrupted: one that ends before it is stopped|the test had ended already|\"\$2\"/checks/check_interrupted.sh 1 true"
  "a test interrupted: no moment to stop it at|usage:|\"\$2\"/checks/check_interrupted.sh '' sleep 5"
  "release: no DIST|usage:|\"\$3\"/tools/release.sh"
  "packages: a need the list does not have|lists none of: no-such-need|\"\$3\"/tools/deps.sh no-such-need"
  "packages: no need|lists none of:|\"\$3\"/tools/deps.sh"
  "packages' test: no deps.sh|cannot stat|\"\$2\"/setup/check_deps.sh \"\$1/missing.sh\""
  "owner rule's test: no Makefile|cannot stat|\"\$2\"/setup/check_owner_rule.sh \"\$1/missing\""
  "make test's report's test: no report|the report exited with 127|\"\$2\"/checks/check_test_report.sh \"\$1/missing\""
  "make test's report's test: a report that says nothing|no line '  vista|\"\$2\"/checks/check_test_report.sh true"
  "ShellCheck's test: a lint that finds nothing|exit status 0, and no finding named in it|\"\$2\"/lint/check_lint_scripts.sh true"
  "ShellCheck: no checkout|No such file or directory|\"\$3\"/tools/lint-scripts.sh \"\$1/missing\""
  "ShellCheck: a checkout with no script|git lists no shell script|\"\$3\"/tools/lint-scripts.sh \"\$1/no-scripts\""
  "a check that must fail: it passes|the check did not fail (exit status 0)|\"\$2\"/checks/must_fail.sh 'FAIL: x' sh -c 'echo FAIL: x'"
  "a check that must fail: it fails without the message|without saying what matches|\"\$2\"/checks/must_fail.sh 'FAIL: x' sh -c 'echo FAIL: y; exit 1'"
  "a check that must fail: it skips|the check did not fail (exit status 77)|\"\$2\"/checks/must_fail.sh 'FAIL: x' sh -c 'echo FAIL: x; exit 77'"
  "a check that must fail: no command|usage:|\"\$2\"/checks/must_fail.sh 'FAIL: x'"
  "make test: a preset that is a path|no workflow preset is named '../../host'|\"\$3\"/tools/test.sh ../../host"
  "make test: ALLOW_SKIPS neither 0 nor 1|ALLOW_SKIPS is 0 or 1, not 'yes'|ALLOW_SKIPS=yes \"\$3\"/tools/test.sh host"
  "Wine prefix: a folder in its place, not one begun here, is kept|not a Wine prefix begun here|mkdir \"\$1/p\" && echo data > \"\$1/p/keep\" && \"\$2\"/wine/make_prefix.sh \"\$1/p\"; s=\$?; [ -e \"\$1/p/keep\" ] || exit 0; exit \$s"
  "make fuzz: seconds not a number|FUZZ_SECONDS is a number of seconds, not 'soon'|FUZZ_SECONDS=soon \"\$3\"/tools/fuzz.sh"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name must_say command <<< "$case"
  said=$(ALLOW_SKIPS=1 bash -c "$command" _ "$scratch" "$tests" "$top" 2>&1 < /dev/null)
  judge "$name" $? "$said" "$must_say"
done
finish

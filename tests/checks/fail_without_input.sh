#!/bin/bash
# Every check script fails when what it checks did not happen: its input
# is missing or empty, or wrong, or what should make it is a stand-in that
# makes nothing. None may pass, and none may skip (exit 77) instead, even
# where skips are allowed.
#   fail_without_input.sh FOLDER
# It works in a scratch folder of its own inside FOLDER.
set -u
here=$(dirname "$(realpath "$0")")
tests=$here/..
top=$here/../..
source "$here/../test-lib.sh"
make_scratch "$1"
: > "$scratch/empty.exe"
echo 'not a program' > "$scratch/text.exe"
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

# name|command, run by bash with the scratch folder as $1
cases=(
  "README's texts: README missing|\"\$2\"/readme/check_readme_texts.sh \"\$1/missing.md\" \"\$1/missing\""
  "README's texts: no expected texts|\"\$2\"/readme/check_readme_texts.sh \"\$3/README.md\" true"
  "README's texts' test: no expected texts|\"\$2\"/readme/check_readme_texts_fails.sh \"\$3/README.md\" true \"\$1/readme\""
  "size: programs missing|\"\$2\"/size/check_size.sh \"\$1/missing.exe\" \"\$1/missing.exe\" 1.15"
  "size: programs empty|\"\$2\"/size/check_size.sh \"\$1/empty.exe\" \"\$1/empty.exe\" 1.15"
  "size: the largest ratio not a number|\"\$2\"/size/check_size.sh \"\$1/text.exe\" \"\$1/text.exe\" many"
  "PE headers: an objdump that prints nothing|\"\$2\"/pe/check_pe_headers.sh true \"\$1/text.exe\" pe32 \"\$2\"/pe/imports-win32.txt"
  "PE headers: program missing|\"\$2\"/pe/check_pe_headers.sh objdump \"\$1/missing.exe\" pe32 \"\$2\"/pe/imports-win32.txt"
  "PE headers: no list of imports|\"\$2\"/pe/check_pe_headers.sh objdump \"\$1/text.exe\" pe32 \"\$1/missing.txt\""
  "version resource: program missing|\"\$2\"/resource/check_version_resource.sh 1.0.0 probe.exe \"\$1/missing.exe\" true"
  "manifest: program missing|\"\$2\"/resource/check_manifest.sh probe.exe \"\$1/missing.exe\" true"
  "manifest: not a program|\"\$2\"/resource/check_manifest.sh probe.exe \"\$1/text.exe\" true"
  "manifest: in UTF-16|PATH=\"\$1/utf16-wrestool:\$PATH\" \"\$2\"/resource/check_manifest.sh probe.exe \"\$1/text.exe\" sh -c 'echo RunLevel=asInvoker UiAccess=0'"
  "scripted program: no expected texts|OSEDITION_TEST_PLATFORM='2 6 0 1 1' \"\$2\"/program/check_scripted_output.sh \"\$1/missing\" text -- true"
  "scripted program: no script|\"\$2\"/program/check_scripted_output.sh true text -- true"
  "scripted program: neither text nor nothing|OSEDITION_TEST_PLATFORM='2 6 0 1 1' \"\$2\"/program/check_scripted_output.sh true '' -- true"
  "scripted program: no text expected where the case prints one|OSEDITION_TEST_PLATFORM='2 6 0 1 1' \"\$2\"/program/check_scripted_output.sh true text -- true"
  "scripted program: a text expected where the case prints none|OSEDITION_TEST_PLATFORM='2 5 1 1 1' \"\$2\"/program/check_scripted_output.sh echo nothing -- sh -c 'printf %s \"2 5 1 1 1\" 2> /dev/null; exit 0'"
  "output: program missing|\"\$2\"/program/check_output.sh '' \"\$1/missing.exe\""
  "fuzz: fuzzer missing|\"\$2\"/fuzz/run_fuzzer.sh \"\$1/missing\" \"\$1/corpus\" \"\$1/seeds\" \"\$1/failing\""
  "fuzz: a fuzzer that runs no input|\"\$2\"/fuzz/run_fuzzer.sh true \"\$1/corpus\" \"\$1/seeds\" \"\$1/failing\""
  "Wine case: no version it stands for|\"\$2\"/wine/check_on_wine.sh vista probe.exe \"\$1/osedition.exe\" true"
  "Wine case: the program not named osedition.exe|\"\$2\"/wine/check_on_wine.sh --stands-for '2 6 0 1' vista \"\$1/text.exe\" \"\$1/missing.exe\" true"
  "Wine case: the probe missing|\"\$2\"/wine/check_on_wine.sh --stands-for '2 6 0 1' vista \"\$1/missing.exe\" \"\$1/osedition.exe\" true"
  "Wine case: a runner that runs nothing|\"\$2\"/wine/check_on_wine.sh --stands-for '2 6 0 1' vista \"\$1/text.exe\" \"\$1/osedition.exe\" true"
  "README example: no README|\"\$2\"/wine/readme_example.sh \"\$1/missing.md\" edition.bat"
  "README example's test: no folder|\"\$2\"/wine/check_readme_example.sh ''"
  "Wine's starts' test: no folder|\"\$2\"/wine/check_wine_start.sh"
  "Wine prefix made: no folder|\"\$2\"/wine/check_prefix_made.sh ''"
  "Wine runner's versions: no runner|\"\$2\"/wine/check_runner_version.sh"
  "Wine runner's versions: a runner that runs nothing|\"\$2\"/wine/check_runner_version.sh true"
  "Wine runner's folders: no runner|\"\$2\"/wine/check_runner_folders.sh \"\$1/runner-folders\""
  "Wine runner's folders: a runner that runs nothing|\"\$2\"/wine/check_runner_folders.sh \"\$1/runner-folders\" true"
  "binfmt_misc rule: no folder|\"\$2\"/wine/check_binfmt_rule.sh ''"
  "skip rule: no folder|\"\$2\"/checks/check_skip.sh ''"
  "make fuzz's output's test: no checkout|\"\$2\"/fuzz/check_fuzz_output.sh \"\$1/no-checkout\" \"\$1/fuzz-output\""
  "fuzz replay command: no folder|\"\$2\"/fuzz/check_replay_command.sh ''"
  "signed programs on Wine: none left|\"\$2\"/release/check_signed_on_wine.sh \"\$1/no-signed\" \"\$1/missing.exe\" \"\$1/missing.exe\" true"
  "release: no built programs|\"\$2\"/release/check_release.sh \"\$3\" \"\$1/missing.exe\" \"\$1/missing.exe\""
  "release during its build: no checkout|\"\$2\"/release/check_release_during_build.sh \"\$1/no-checkout\" \"\$1/during\""
  "signing: no built programs|\"\$2\"/release/check_signing.sh \"\$3\" \"\$1/signing\" \"\$1/missing.exe\" \"\$1/missing.exe\" \"\$1/signed\""
  "signing step: no program|\"\$3\"/tools/release-sign.sh"
  "signing step: no signer|SOURCE_DATE_EPOCH=1 \"\$3\"/tools/release-sign.sh \"\$1/text.exe\""
  "signing step: a program that is not one|SIGN_KEY=\"\$1/text.exe\" SIGN_CERT=\"\$1/text.exe\" SOURCE_DATE_EPOCH=1 \"\$3\"/tools/release-sign.sh \"\$1/text.exe\""
  "release put into DIST_DIR, interrupted: the step missing|\"\$2\"/release/check_publish_interrupted.sh \"\$1/missing\" \"\$1/publish\""
  "release put into DIST_DIR, interrupted: a step that puts nothing there|\"\$2\"/release/check_publish_interrupted.sh /bin/true \"\$1/publish\""
  "release put into a mount point: the step missing|\"\$2\"/release/check_publish_mount_point.sh \"\$1/missing\" \"\$1/publish\""
  "set-up: a need the package list does not have|\"\$3\"/tools/packages-of.sh no-such-need"
  "set-up: no need|\"\$3\"/tools/ensure-packages.sh"
  "set-up's test: no package list|\"\$2\"/setup/check_packages.sh \"\$1/no-checkout\" \"\$1/setup\""
  "make's guards' test: no checkout|\"\$2\"/setup/check_make_guards.sh \"\$1/no-checkout\""
  "make test interrupted, its test: no checkout|\"\$2\"/setup/check_interrupted_make_test.sh \"\$1/no-checkout\""
  "qemu installation's test: no checkout|\"\$2\"/setup/check_install_qemu.sh \"\$1/no-checkout\" \"\$1/qemu\""
  "set-up's qemu: no codename|\"\$3\"/tools/install-qemu.sh"
  "folders another user could change: no folder|\"\$3\"/tools/changeable-by-others.sh"
  "folders another user could change: a folder that is not there|\"\$3\"/tools/changeable-by-others.sh \"\$1/missing\""
  "folders another user could change, within: a folder that is not there|\"\$3\"/tools/changeable-by-others.sh --within \"\$1/missing\""
  "folders another user could change, within: apart from a path, not a name|\"\$3\"/tools/changeable-by-others.sh --within \"\$1\" --apart a/b"
  "root's commands: no command|\"\$2\"/as-root.sh \"\$1\""
  "root's commands: an own folder that is not there|\"\$2\"/as-root.sh \"\$1/missing\" true"
  "make clean: no build/ folder|cd \"\$1\" && \"\$3\"/tools/clean.sh"
  "folders another user could change, its test: no checkout|\"\$2\"/setup/check_changeable_by_others.sh \"\$1/no-checkout\""
  "make lint's ShellCheck step's test: no checkout|\"\$2\"/checks/check_lint_scripts.sh \"\$1/no-checkout\""
  "make run's escapes' test: no checkout|\"\$2\"/checks/check_show_run.sh \"\$1/no-checkout\" \"\$1/show-run\""
  "make test's verdict's test: no checkout|\"\$2\"/checks/check_test_runner.sh \"\$1/no-checkout\" \"\$1/runner\""
  "a check that must fail: it passes|\"\$2\"/checks/must_fail.sh 'FAIL: x' sh -c 'echo FAIL: x'"
  "a check that must fail: it fails without the message|\"\$2\"/checks/must_fail.sh 'FAIL: x' sh -c 'echo FAIL: y; exit 1'"
  "a check that must fail: it skips|\"\$2\"/checks/must_fail.sh 'FAIL: x' sh -c 'echo FAIL: x; exit 77'"
  "a check that must fail: no command|\"\$2\"/checks/must_fail.sh 'FAIL: x'"
  "make test: no presets|\"\$3\"/tools/test.sh"
  "make test: ALLOW_SKIPS neither 0 nor 1|ALLOW_SKIPS=yes \"\$3\"/tools/test.sh host"
  "make run: program missing|\"\$3\"/tools/show-run.sh \"\$1/missing.exe\" \"\$1/text.exe\""
  "make run: probe missing|\"\$3\"/tools/show-run.sh \"\$1/text.exe\" \"\$1/missing.exe\""
  "make fuzz: seconds not a number|\"\$3\"/tools/fuzz.sh soon"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name command <<< "$case"
  said=$(OSEDITION_ALLOW_SKIPS=1 bash -c "$command" _ "$scratch" "$tests" "$top" 2>&1 < /dev/null)
  status=$?
  if [ "$status" -eq 0 ] || [ "$status" -eq 77 ]; then
    fail "$name: exit status $status; said: $(tail -n 3 <<< "$said")"
  else
    echo "$name: fails (exit status $status): $(grep -a -m 1 -E 'FAIL|usage|missing|no |not ' <<< "$said" | cut -c1-160)"
  fi
done
finish

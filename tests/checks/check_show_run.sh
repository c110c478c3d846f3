#!/bin/bash
# What make run shows of what osedition printed: tools/show-run.sh, in a
# checkout of its own whose Wine runner is a fake that answers as the
# version probe does on Wine and prints, as osedition, a text of the
# case's on Vista and the text of its rules on Server 2008:
#   check_show_run.sh SOURCE_DIR FOLDER
# The text is shown in quotes with its control characters escaped, a
# carriage return as \r, so that a text that differs from the rules' in
# an unseen character shows how; and so in the line that names what failed.
# It works in a scratch folder of its own inside FOLDER.
set -u
source_dir=$1
here=$(dirname "$(realpath "$0")")
source "$here/../test-lib.sh"
make_scratch "$2"
[ -f "$source_dir/tools/show-run.sh" ] || { echo "FAIL: no tools/show-run.sh in $source_dir"; exit 1; }

checkout=$scratch/checkout
mkdir -p "$checkout/tools/wine" || exit 1
cp "$source_dir/tools/show-run.sh" "$checkout/tools/" &&
  cp "$source_dir/tools/wine/wine-env.sh" "$checkout/tools/wine/" || exit 1
# The fake runner: run first as the probe, it answers for the version asked
# (OSEDITION_WINDOWS_VERSION) and notes it; run then with --keep-version, as
# osedition, it prints for that version, with printf's %b.
cat > "$checkout/tools/wine/run-under-wine.sh" <<'RUNNER'
#!/bin/bash
noted=$(dirname "$0")/version
if [[ " $* " != *" --keep-version "* ]]; then
  echo "$OSEDITION_WINDOWS_VERSION" > "$noted"
  case $OSEDITION_WINDOWS_VERSION in
    vista) printf '2 6 0 1 28\r\n2 6 0 1\r\n[Windows Vista ]\r\n' ;;
    win2008) printf '2 6 0 3 7\r\n2 6 0 3\r\n[Windows Server 2008 Standard Edition]\r\n' ;;
  esac
elif [ "$(cat "$noted")" = vista ]; then
  printf '%b' "$FAKE_VISTA_PRINTS"
else
  printf 'Windows Server 2008 Standard Edition'
fi
RUNNER
chmod +x "$checkout/tools/wine/run-under-wine.sh"
echo 'not a program' > "$scratch/program.exe"
echo 'not a probe' > "$scratch/probe.exe"

# name | what osedition prints on Vista (printf's %b) | exit status | what
#   make run must say
cases=(
  'the text of its rules|Windows Vista |0|osedition printed: "Windows Vista " (14 characters)'
  'a carriage return at the end|Windows Vista \r|1|FAILED: vista: printed "Windows Vista \r", not "Windows Vista "'
  'a line end inside|Windows\nVista |1|osedition printed: "Windows\nVista " (14 characters)'
  'a tab and an escape sequence|Windows\tVista \033[0m|1|osedition printed: "Windows\tVista \033[0m" (18 characters)'
  'a backslash|Windows\\Vista |1|FAILED: vista: printed "Windows\\Vista ", not "Windows Vista "'
)
for case in "${cases[@]}"; do
  IFS='|' read -r name prints status must_say <<< "$case"
  said=$(FAKE_VISTA_PRINTS=$prints "$checkout/tools/show-run.sh" "$scratch/program.exe" \
           "$scratch/probe.exe" 2>&1 < /dev/null)
  got=$?
  if [ "$got" -ne "$status" ] || ! grep -a -qF -- "$must_say" <<< "$said"; then
    fail "$name: exit status $got (expected $status), expected to say: $must_say; said: $said"
  else
    echo "$name: exit status $got: $must_say"
  fi
done
finish

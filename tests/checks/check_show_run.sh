#!/bin/bash
# What make run shows of what osedition printed: tools/show-run.sh, in a
# checkout of its own whose Wine runner is a fake that answers as the
# version probe does on Wine and prints, as osedition, a text of the
# case's on Vista (and on stderr what the case says) and the text of its
# rules on Server 2008:
#   check_show_run.sh SOURCE_DIR FOLDER
# The text is shown in quotes with every byte that is not a printable
# character escaped, a carriage return as \r, a NUL as \000, so that a
# text that differs from the rules' in an unseen byte shows how; and so in
# the line that names what failed. The text is judged as bytes: a line end
# after it, a NUL byte, UTF-16, or a line of its own on stderr fails the
# run; Wine's own lines on stderr do not. A probe's answer that is not
# text fails too.
# It works in a scratch folder of its own inside FOLDER.
set -u
source_dir=$1
here=$(dirname "$(realpath "$0")")
source "$here/../test-lib.sh"
make_scratch "$2"
[ -f "$source_dir/tools/show-run.sh" ] || { echo "FAIL: no tools/show-run.sh in $source_dir"; exit 1; }

checkout=$scratch/checkout
mkdir -p "$checkout/tools/wine" || exit 1
cp "$source_dir/tools/show-run.sh" "$source_dir/tools/captured-output.sh" "$checkout/tools/" &&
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
    vista) printf '%b' "${FAKE_VISTA_ANSWER:-2 6 0 1 28\r\n2 6 0 1\r\n[Windows Vista ]\r\n}" ;;
    win2008) printf '2 6 0 3 7\r\n2 6 0 3\r\n[Windows Server 2008 Standard Edition]\r\n' ;;
  esac
elif [ "$(cat "$noted")" = vista ]; then
  printf '%b' "$FAKE_VISTA_PRINTS"
  printf '%b' "${FAKE_VISTA_SAYS:-}" >&2
else
  printf 'Windows Server 2008 Standard Edition'
fi
RUNNER
chmod +x "$checkout/tools/wine/run-under-wine.sh"
echo 'not a program' > "$scratch/program.exe"
echo 'not a probe' > "$scratch/probe.exe"

# name | what osedition prints on Vista (printf's %b) | what it writes to
#   stderr there (%b) | what the probe answers as Vista (%b; empty: the
#   right answer) | exit status | what make run must say
wine_line='0024:err:ver:parse_win_version a line of a channel turned on\n'
cases=(
  'the text of its rules|Windows Vista |||0|osedition printed: "Windows Vista " (14 bytes)'
  'a carriage return at the end|Windows Vista \r|||1|FAILED: vista: printed "Windows Vista \r", not "Windows Vista "'
  'a line end at the end|Windows Vista \n|||1|FAILED: vista: printed "Windows Vista \n", not "Windows Vista "'
  'a line end inside|Windows\nVista |||1|osedition printed: "Windows\nVista " (14 bytes)'
  'a tab and an escape sequence|Windows\tVista \033[0m|||1|osedition printed: "Windows\tVista \033[0m" (18 bytes)'
  'a backslash|Windows\\Vista |||1|FAILED: vista: printed "Windows\\Vista ", not "Windows Vista "'
  'a NUL byte inside|Windows\0000 Vista |||1|FAILED: vista: printed "Windows\000 Vista ", not "Windows Vista "'
  'UTF-16|W\0000i\0000n\0000|||1|osedition printed: "W\000i\000n\000" (6 bytes)'
  'a line of its own on stderr|Windows Vista |osedition: could not read the edition\n||1|FAILED: vista: wrote to stderr: '"'"'osedition: could not read the edition$'"'"
  'stderr in UTF-16|Windows Vista |o\0000s\0000\n\0000||1|FAILED: vista: wrote to stderr: '"'"'o^@s^@$^@'"'"' (a NUL byte'
  "a line of Wine's own on stderr|Windows Vista |$wine_line||0|osedition printed: \"Windows Vista \" (14 bytes)"
  "a probe's answer that is not text|Windows Vista ||2 6 0 1 28\r\n2 6 0 1\r\n[Windows\0000 Vista ]\r\n|1|FAILED: vista: the probe"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name prints says answer status must_say <<< "$case"
  # What it said, its NUL bytes (of stderr in UTF-16, shown as it came)
  # left out, which bash would drop with a warning.
  said=$(FAKE_VISTA_PRINTS=$prints FAKE_VISTA_SAYS=$says FAKE_VISTA_ANSWER=$answer \
           "$checkout/tools/show-run.sh" "$scratch/program.exe" "$scratch/probe.exe" 2>&1 < /dev/null |
           tr -d '\000'; exit "${PIPESTATUS[0]}")
  got=$?
  if [ "$got" -ne "$status" ] || ! grep -a -qF -- "$must_say" <<< "$said"; then
    fail "$name: exit status $got (expected $status), expected to say: $must_say; said: $said"
  else
    echo "$name: exit status $got: $must_say"
  fi
done
finish

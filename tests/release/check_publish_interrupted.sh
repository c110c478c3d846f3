#!/bin/bash
# Interrupts the step that puts a release into DIST_DIR, as Ctrl-C does,
# at each call it makes on DIST_DIR or beside it, and checks what is left:
#   check_publish_interrupted.sh PUBLISH FOLDER
# PUBLISH is that step (tools/release-publish.sh STAGE DIST_DIR); the check
# works in a scratch folder of its own inside FOLDER. The commands PUBLISH
# runs are stood in for by interrupting-command.sh, which counts the calls
# that name DIST_DIR, something in it or a name beside it made from it,
# and sends SIGINT to the process group at the chosen one: as it starts,
# the call dying of it, or as it ends, the call done, or as it starts and
# again at the next call, as a second Ctrl-C would come while the step
# takes back what it did (see there).
# For each case of the table below, a run without interrupt counts the
# calls and must publish the new release. Then a run interrupted at call
# N, for each N and each way, must leave either the previous release,
# and end by the interrupt, or the new one, and end well. Either way
# DIST_DIR holds that release whole: `sha256sum -c --ignore-missing
# SHA256SUMS` passes in it, it holds that release's files and nothing
# else, and nothing is left beside it (where there was no DIST_DIR,
# nothing at all). The first calls must leave the previous release and the
# last ones the new: no interrupt may bring the previous one back once the
# new one is in, nor be lost before the first file goes into place.
set -u
publish=$(realpath -- "$1") folder=$2
here=$(dirname "$(realpath "$0")")
source "$here/release-lib.sh"
make_scratch "$folder"
[ -x "$publish" ] || { echo "FAIL: no publishing step $publish"; exit 1; }

# The stand-ins, for every command that the step may run on DIST_DIR.
wrappers=$scratch/wrappers
mkdir "$wrappers" || exit 1
for command in cp mv rm rmdir mkdir mktemp find chmod touch ln install; do
  ln -s "$here/interrupting-command.sh" "$wrappers/$command" || exit 1
done

# name | the previous release's version and build, empty where there is
# no DIST_DIR | the new release's version and build | DIST_DIR in the run's
# folder. Where the previous release has another version, its zip is
# replaced, and BUILDINFO and SHA256SUMS overwritten; where there is none,
# DIST_DIR and the folder above it are made.
cases=(
  "a previous release of another version|0.9.0|1|1.0.0|2|dist"
  "no DIST_DIR yet, nor the folder above it|||1.0.0|2|above/dist"
)
run=$scratch/run
calls=$scratch/calls

# set_up RUN: the run's folder as the folder RUN is.
set_up() {
  rm -rf "$run" && cp -a "$1" "$run" || exit 1
}

# run_folder RUN RELEASE: makes the folder RUN, holding RELEASE (a folder
# of release files, or none) as DIST_DIR, and nothing else.
run_folder() {
  mkdir "$1" || exit 1
  if [ "$2" != none ]; then
    mkdir -p "$(dirname "$1/$dist_name")" && cp -a "$2" "$1/$dist_name" || exit 1
  fi
}

# publish_interrupted N HOW: publishes the new release into DIST_DIR,
# which holds the previous one, in a process group of its own with the
# default SIGINT, and the interrupt at counted call N (0: none), HOW
# (before, after or twice, see interrupting-command.sh). Sets status and outcome:
# previous, new, or what the run's folder holds.
publish_interrupted() {
  set_up "$previous_run"
  : > "$calls"
  setsid -w env --default-signal=INT PATH="$wrappers:$PATH" INTERRUPT_DIST="$dist" \
    INTERRUPT_CALLS="$calls" INTERRUPT_AT="$1" INTERRUPT_HOW="$2" INTERRUPT_REAL_PATH="$PATH" \
    "$publish" "$stage" "$dist" > "$scratch/publish.log" 2>&1
  status=$?
  local now
  now=$(names_and_sums "$run")
  if [ "$now" = "$previous_state" ]; then
    outcome=previous
  elif [ "$now" = "$new_state" ]; then
    outcome=new
  else
    outcome="neither release: $(cd "$run" && find . -mindepth 1 | sort | tr '\n' ' ')"
    if [ -f "$dist/SHA256SUMS" ]; then
      outcome="$outcome; sha256sum -c says: $(cd "$dist" && sha256sum -c --ignore-missing SHA256SUMS 2>&1 | tr '\n' ' ')"
    fi
  fi
}

# holds_whole: DIST_DIR, where it is, passes the check that a person runs
# on a release, `sha256sum -c --ignore-missing SHA256SUMS`.
holds_whole() {
  [ -e "$dist" ] || return 0
  (cd "$dist" && sha256sum -c --quiet --ignore-missing SHA256SUMS > /dev/null 2>&1)
}

for case in "${cases[@]}"; do
  IFS='|' read -r name previous_version previous_build new_version new_build dist_name <<< "$case"
  dist=$run/$dist_name
  echo "$name:"
  rm -rf "$scratch/case" && mkdir "$scratch/case" || exit 1
  stage=$scratch/case/stage
  fake_release "$stage" "$new_version" "$new_build" || exit 1
  stage_before=$(names_and_sums "$stage")
  previous=none
  if [ -n "$previous_version" ]; then
    previous=$scratch/case/previous
    fake_release "$previous" "$previous_version" "$previous_build" || exit 1
  fi
  run_folder "$scratch/case/new-run" "$stage"
  new_state=$(names_and_sums "$scratch/case/new-run")
  previous_run=$scratch/case/previous-run
  run_folder "$previous_run" "$previous"
  previous_state=$(names_and_sums "$previous_run")

  publish_interrupted 0 before
  mapfile -t counted < "$calls"
  count=${#counted[@]}
  if [ "$status" -ne 0 ] || [ "$outcome" != new ]; then
    cat "$scratch/publish.log"
    fail "$name: without an interrupt: exit status $status, DIST_DIR holds $outcome"
    continue
  fi
  if [ "$count" -eq 0 ]; then
    fail "$name: the publishing made no call on DIST_DIR that a stand-in saw"
    continue
  fi

  for how in before after twice; do
    outcomes=""
    for n in $(seq "$count"); do
      publish_interrupted "$n" "$how"
      # The call as the run without interrupt made it, shortened.
      call=${counted[n - 1]//"$scratch/"/}
      [ ${#call} -le 100 ] || call="${call:0:100}..."
      at="$how call $n, $call"
      mapfile -t made_calls < "$calls"
      if [ ${#made_calls[@]} -lt "$n" ]; then
        fail "$name, $at: the interrupt never came; the calls were: ${made_calls[*]}"
      elif [ "$outcome" = previous ] && [ "$status" -eq 0 ]; then
        fail "$name, $at: the previous release is left, but the step ended well"
      elif [ "$outcome" = new ] && [ "$status" -ne 0 ]; then
        fail "$name, $at: the new release is in, but the step failed (status $status)"
      elif [ "$outcome" != previous ] && [ "$outcome" != new ]; then
        fail "$name, $at: the run's folder holds $outcome"
      elif ! holds_whole; then
        fail "$name, $at: sha256sum -c --ignore-missing SHA256SUMS fails in DIST_DIR"
      elif [ "$outcome" = previous ] && [ "$previous" = none ]; then
        echo "  $at: no DIST_DIR, as before, and nothing else (exit status $status)"
      else
        echo "  $at: the $outcome release, whole, and nothing else (exit status $status)"
      fi
      outcomes="$outcomes ${outcome%%:*}"
    done
    # Previous releases first, then new ones, and at least one of each.
    if ! [[ $outcomes =~ ^(\ previous)+(\ new)+$ ]]; then
      fail "$name: interrupted $how calls 1 to $count, DIST_DIR held in turn:$outcomes"
    fi
  done
  [ "$(names_and_sums "$stage")" = "$stage_before" ] || fail "$name: the staged release was changed"
done
finish

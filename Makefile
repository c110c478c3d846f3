# The two commands: `make run` runs the program's main job, `make test` runs
# every test. Each command but make clean first checks that the packages it
# needs are installed (tools/ensure-packages.sh): as root it installs what
# is missing with apt-get; a person's command names it, and make deps, and
# stops.
PRESETS ?= host host-asan fuzz win64 win32
ALLOW_SKIPS ?= 0
FUZZ_SECONDS ?= 600
DIST ?= dist
override JOBS := $(shell nproc)
MAKEFLAGS += --no-print-directory
# Recipes and the guards' commands run in bash's privileged mode (-p),
# which reads no BASH_ENV and takes no function from the environment: a
# find or a stat defined there would give a guard its verdict.
override SHELL := /bin/bash
override .SHELLFLAGS := -pc
# Nor may a makefile read before this one (MAKEFILES in the environment).
# (make has read those, and expanded MAKEFLAGS and GNUMAKEFLAGS, with any
# --eval in them, before it reads this one: what the environment gives
# make, make runs; see CONTRIBUTING.md, "Who runs what".)
ifneq ($(origin MAKEFILES),default)
$(error make reads the makefiles that MAKEFILES names before this one, and they could change what it checks: unset MAKEFILES, then make again)
endif
# The checkout's folder, as the shell tells it: CURDIR may be given to make.
override here := $(shell pwd -P)

# A control character in the checkout's path: a shell that takes the path
# from a command drops a line break at its end, and so names another
# folder. Told first, before anything of the checkout runs.
ifneq ($(shell pwd -P | LC_ALL=C tr -cd '[:cntrl:]' | wc -c),1)
$(error osedition cannot be built in a folder whose path holds a control character (a line break, a tab...); move the checkout to a path without one)
endif

# CMake cannot configure a build in a folder whose path holds one of these
# characters, and Wine cannot run a program there when it holds * or ?;
# every command stops at once, saying so. (Blanks, apostrophes and the like
# are fine.)
override hash := \#
override unbuildable := $(strip $(foreach character,$$ " \ ; $(hash) * ?,$(if $(findstring $(character),$(here)),$(character))))
ifneq ($(unbuildable),)
$(error osedition cannot be built in a folder whose path holds the character $(unbuildable): $(here); move the checkout to a path without it)
endif

# Root installs, a person builds. Every command, make deps too, runs as the
# checkout's owner alone, and stops at once, before it touches anything,
# anywhere else: make in another user's checkout would run that user's
# files, as root too. Each guard below refuses where it cannot tell. Its
# verdict is make's alone: every variable of these guards is set with
# override, which neither make's command line nor the environment (make
# -e, MAKEFLAGS) can change.
override user_id := $(shell id -u)
ifneq ($(shell stat -c %u .),$(or $(user_id),unknown))
override owner := $(shell stat -c %U .)
$(error this checkout belongs to $(owner): make here as $(owner), or in a clone of your own (make deps as root in a checkout of root's))
endif
# build/ is a folder of the checkout's own, never a link.
ifneq ($(shell [ -L build ] && echo link),)
$(error build here is a link to $(shell readlink build), and make works only in a build/ folder of the checkout's own: remove the link, then make again)
endif
ifeq ($(user_id),0)
# Root makes only in a plain clone of root's (a container, CI) that no one
# else can change: not a file of it, build/ and .git too (whose hooks git
# runs), nor a folder on its way from /, nor what git reaches through .git
# (see the script). The script is itself a file of the checkout: it runs
# only once ., tools/ and it, and build/ and its lock where they are, are
# seen to be root's, no link, and not writable by others; the folders
# above do not matter to it, as make reaches it from the folder it runs in.
# What lies inside build/ alone (a Ctrl-C may leave what a test made) stops
# every command but make clean, which empties build/ and runs nothing that
# build/ holds: make clean alone, as make takes it from its command line,
# not as MAKECMDGOALS given to it says.
override guard := tools/changeable-by-others.sh
override changeable := $(shell found=$$(find . tools $(guard) $(wildcard build build/make.lock) -maxdepth 0 \
  \( -type l -printf '%p is a link\n' -quit -o ! -user 0 -printf '%p belongs to %u\n' -quit \
  -o -perm /022 -printf '%p may be written into by others (mode %m)\n' -quit \) 2>&1) || \
  { echo "$(guard) could not tell: $$found"; exit 0; }; \
  if [ -z "$$found" ]; then bash -p $(guard) --within . --apart build 2>&1 || echo "$(guard) could not tell (exit status $$?)"; \
  elif [ "$${found#. }" != "$$found" ]; then echo "$$(pwd -P)$${found#.}"; \
  else echo "$$(pwd -P)/$$found"; fi)
ifneq ($(changeable),none)
ifeq ($(firstword $(changeable)),build:)
ifneq ($(origin MAKECMDGOALS) $(MAKECMDGOALS),default clean)
$(error root makes only where no other user can change what it runs, and here, inside build/, $(wordlist 2,$(words $(changeable)),$(changeable)): make clean empties build/, then make again)
endif
else
$(error root makes only in a plain clone of root's that no other user can change, and here $(or $(changeable),$(guard) told nothing): make one elsewhere, in a folder of root's, with git clone --no-local, and from another user's repository with git clone --no-local -u "git -c 'safe.directory=*' upload-pack")
endif
endif
# The git that root's make runs reads the checkout's .git alone, the one
# seen above: no variable of git's (GIT_DIR, GIT_CONFIG_COUNT...) from the
# environment reaches it, and neither the system's configuration nor a
# global one, which HOME or XDG_CONFIG_HOME name (su without - keeps a
# person's XDG_CONFIG_HOME): either could name a program for git to run.
unexport $(filter GIT_%,$(.VARIABLES))
override export GIT_CONFIG_NOSYSTEM := 1
override export GIT_CONFIG_GLOBAL := /dev/null
else
# A person's checkout holds only the person's files: an older osedition
# let root make in a person's checkout, and left root's files in build/.
override stranger := $(shell find . ! -user $(user_id) -printf '%p belongs to %u' -quit 2>&1 || echo "find could not tell")
ifneq ($(stranger),)
$(error $(stranger): make works only in a checkout whose files are all yours; have that user remove it$(if $(filter ./build/%,$(stranger)), or build/ (an older osedition let root make in a person's checkout)), then make again)
endif
endif

# What make is given for these reaches the scripts as data, in the
# environment, as it was written: make neither expands it (a $ stays a $)
# nor pastes it into a command line, where a quote would end it and a
# backtick would run. make itself drops the leading blanks of a value given
# on its command line; one given in the environment keeps them.
unexport PRESETS ALLOW_SKIPS FUZZ_SECONDS DIST SIGN_KEY SIGN_CERT \
  SIGN_PASSWORD_FILE SIGN_TIMESTAMP_URL SIGN_SHA256_ONLY SOURCE_DATE_EPOCH
export OSEDITION_MAKE_PRESETS = $(value PRESETS)
export OSEDITION_MAKE_ALLOW_SKIPS = $(value ALLOW_SKIPS)
export OSEDITION_MAKE_FUZZ_SECONDS = $(value FUZZ_SECONDS)
export OSEDITION_MAKE_DIST = $(value DIST)
export OSEDITION_MAKE_SIGN_KEY = $(value SIGN_KEY)
export OSEDITION_MAKE_SIGN_CERT = $(value SIGN_CERT)
export OSEDITION_MAKE_SIGN_PASSWORD_FILE = $(value SIGN_PASSWORD_FILE)
export OSEDITION_MAKE_SIGN_TIMESTAMP_URL = $(value SIGN_TIMESTAMP_URL)
export OSEDITION_MAKE_SIGN_SHA256_ONLY = $(value SIGN_SHA256_ONLY)
export OSEDITION_MAKE_SOURCE_DATE_EPOCH = $(value SOURCE_DATE_EPOCH)

.PHONY: all deps release build test run bench fuzz lint clean

# The needs of tools/packages that make test, build, bench and deps take.
override every_need := lint release signing wine fuzz tests

all: build

# Every package any command needs; as root, also what fast 32-bit Wine
# needs here (see CONTRIBUTING.md, "What set-up changes").
deps:
	@tools/ensure-packages.sh --say-found $(every_need)

# The commands below share build/ and its Wine prefix: one at a time per
# checkout. Each recipe is one shell, which first holds build/make.lock
# with flock on its descriptor 9, which all it starts inherits: the lock
# is free only once every process of the run has ended, however the run
# ended. The Wine server, which outlives a run, is started without it (see
# wine-env.sh). A second run says what it waits for: the holder's line,
# which the holder writes through that descriptor once it has the lock,
# over the line before, padded to one width so that nothing of a longer
# one is left. No one else may read the lock, and so hold it: it is made
# so, and one that an older osedition made is made so. What the run makes,
# others may read but not write, whatever the umask: root's make refuses a
# build/ that others may write into.
override hold_lock = umask 022 && mkdir -p build && umask 077 && exec 9<> build/make.lock && \
  umask 022 && chmod 600 build/make.lock || exit 1; \
  flock -n -E 75 9; status=$$?; \
  if [ $$status -eq 75 ]; then \
    read -r holder < build/make.lock; \
    echo "make $@ waits: another make in this checkout holds build/make.lock$${holder:+: $$holder}" >&2; \
    flock 9 || exit 1; \
  elif [ $$status -ne 0 ]; then exit 1; fi; \
  printf '%-79s\n' "make $@ (process $$$$, started $$(date +%H:%M:%S))" >&9

# The release package of the last commit: both programs built from clean,
# README.txt and LICENSE.txt in dist/osedition-<version>-windows.zip, with
# dist/BUILDINFO and dist/SHA256SUMS. Signed with osslsigncode when SIGN_KEY
# and SIGN_CERT are given (see CONTRIBUTING.md).
release:
	@$(hold_lock); \
	  SIGN_KEY=$$OSEDITION_MAKE_SIGN_KEY SIGN_CERT=$$OSEDITION_MAKE_SIGN_CERT \
	  SIGN_PASSWORD_FILE=$$OSEDITION_MAKE_SIGN_PASSWORD_FILE \
	  SIGN_TIMESTAMP_URL=$$OSEDITION_MAKE_SIGN_TIMESTAMP_URL \
	  SIGN_SHA256_ONLY=$$OSEDITION_MAKE_SIGN_SHA256_ONLY \
	  SOURCE_DATE_EPOCH=$$OSEDITION_MAKE_SOURCE_DATE_EPOCH tools/release.sh "$$OSEDITION_MAKE_DIST"

# Configures and builds every preset (PRESETS).
build:
	@$(hold_lock); tools/ensure-packages.sh $(every_need) && \
	  { set -f; tools/build.sh $$OSEDITION_MAKE_PRESETS; }

# Every preset built, then static analysis and every preset's tests: the
# host suites, the bounded fuzz runs, the Windows builds' binaries and their
# runs on Wine. All run; the run fails if any failed, and ends naming what
# failed. A test that cannot run here fails too, unless ALLOW_SKIPS=1,
# which lets it skip.
test:
	@$(hold_lock); tools/ensure-packages.sh $(every_need) && \
	  { set -f; ALLOW_SKIPS=$$OSEDITION_MAKE_ALLOW_SKIPS tools/test.sh $$OSEDITION_MAKE_PRESETS; }

# Builds the 32-bit program and shows what it prints on Wine, beside what
# Wine reports, which the version probe of the tests reads; fails when it
# could not run, or printed another text than its rules give.
run:
	@$(hold_lock); tools/ensure-packages.sh wine && tools/configure.sh win32 && \
	  cmake --build --preset win32 --target osedition version_probe -j$(JOBS) && \
	  tools/show-run.sh build/win32/osedition.exe build/win32/tests/wine/version_probe.exe

# Speed beside the empty program and the tools people use instead.
bench:
	@$(hold_lock); tools/ensure-packages.sh $(every_need) && \
	  echo "make bench: building the host, win64 and win32 presets (about a minute the first time)..." && \
	  tools/build.sh host win64 win32 >/dev/null && tools/bench.sh

# The fuzz targets for longer: FUZZ_SECONDS each (default 600), through
# the fuzz preset's tests. A failing input stays under build/fuzz, and the
# command that replays it is printed.
fuzz:
	@$(hold_lock); tools/ensure-packages.sh fuzz && tools/fuzz.sh "$$OSEDITION_MAKE_FUZZ_SECONDS"

lint:
	@$(hold_lock); tools/ensure-packages.sh lint && tools/lint.sh

# Everything in build/ but the lock that this run holds and what lies on
# another mount, which it names.
clean:
	@$(hold_lock); tools/clean.sh

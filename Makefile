# osedition's commands. make run shows the program at work under Wine;
# make test runs every test. As root, each installs the Debian packages it
# needs; a person's stops, naming them, and root's make deps installs them.
# CONTRIBUTING.md tells the rest.
ALLOW_SKIPS ?= 0
FUZZ_SECONDS ?= 600
DIST ?= dist
# What make is given for these reaches the scripts in their environment as
# it was written: make expands no $ in it on the way.
ifeq ($(origin CMAKE_BUILD_PARALLEL_LEVEL),undefined)
CMAKE_BUILD_PARALLEL_LEVEL := $(shell nproc)
endif
given := PRESETS ALLOW_SKIPS FUZZ_SECONDS DIST SIGN_KEY SIGN_CERT SIGN_PASSWORD_FILE \
  SIGN_TIMESTAMP_URL SIGN_SHA256_ONLY SOURCE_DATE_EPOCH CMAKE_BUILD_PARALLEL_LEVEL
unexport $(given)
$(foreach name,$(given),$(eval export osedition_$(name) = $$(value $(name))))
as_given = env $(foreach name,$(given),$(if $(value $(name)),$(name)="$$osedition_$(name)"))
MAKEFLAGS += --no-print-directory

# git's own rule (safe.directory): make runs only as the owner of the
# checkout and of its .git, so that it never runs another user's files.
me := $(shell id -u)
ifneq ($(shell stat -c %u .),$(me))
ifeq ($(me),0)
$(error this checkout belongs to $(shell stat -c %U .), and root makes only in a checkout of root's: make deps in a clone of root's (README.md says how))
endif
$(error this checkout belongs to $(shell stat -c %U .): make here as $(shell stat -c %U .), or in a clone of your own (README.md says how))
endif
git_owner := $(shell stat -L -c %U .git 2>/dev/null)
ifeq ($(git_owner),)
$(error there is no .git here: make in a clone of osedition's repository (README.md says how))
else ifneq ($(shell stat -L -c %u .git),$(me))
$(error .git here belongs to $(git_owner): make in a clone of your own (README.md says how))
endif
ifneq ($(shell test -L build && echo link),)
$(error build is a link here, and make writes only into a build folder of the checkout's own: remove the link)
endif

# One make at a time in a checkout: they share build/. The lock is the
# Makefile, a file that make clean leaves, so that make clean holds it to
# the end (flock takes a folder too, but not on NFS).
lock = $(as_given) flock --close --nonblock --conflict-exit-code 75 Makefile
busy = status=$$?; [ $$status -ne 75 ] || echo "make: another make runs in this checkout; wait for it to end" >&2; exit $$status

.PHONY: deps run test bench fuzz lint release clean

deps:
	@tools/deps.sh all

run:
	@$(lock) sh -c 'tools/deps.sh wine && tools/run.sh' || { $(busy); }

test:
	@$(lock) sh -c 'set -f; tools/deps.sh all && tools/test.sh $$PRESETS' || { $(busy); }

bench:
	@$(lock) sh -c 'tools/deps.sh all && tools/bench.sh' || { $(busy); }

fuzz:
	@$(lock) sh -c 'tools/deps.sh fuzz && tools/fuzz.sh' || { $(busy); }

lint:
	@$(lock) sh -c 'tools/deps.sh lint && tools/test.sh lint lint-win32' || { $(busy); }

release:
	@$(lock) sh -c 'tools/deps.sh release $${SIGN_KEY:+signing} && tools/release.sh "$$DIST"' || { $(busy); }

# Each Wine prefix's server ends first, and its folder in /tmp goes too.
# Stays on build/'s own file system: a folder mounted inside is left as it
# is.
clean:
	@$(lock) sh -c '[ ! -d build ] || { find build -xdev -name .osedition-prefix -printf "%h\0" | \
	  xargs -0 -r -n 1 tools/wine/stop.sh --remove && rm -rf --one-file-system build; }' || { $(busy); }

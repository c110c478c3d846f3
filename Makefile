# The two commands: `make run` runs the program's main job, `make test` runs
# every test. Both install what they need with apt-get when it is missing.
PRESETS := host host-asan fuzz win64 win32
JOBS := $(shell nproc)
MAKEFLAGS += --no-print-directory

# One make run, and the make calls its tests start, share these: set-up
# says a warning, and tries a package suite it cannot reach, once a run.
ifndef OSEDITION_MAKE_RUN
OSEDITION_MAKE_RUN := $(shell date +%s.%N)
OSEDITION_SETUP_MEMO := $(CURDIR)/build/setup-memo
endif
export OSEDITION_MAKE_RUN OSEDITION_SETUP_MEMO

.PHONY: all deps build test run bench fuzz lint release clean

all: build

deps:
	@tools/ensure-packages.sh

# Configures and builds every preset.
build: deps
	@for preset in $(PRESETS); do \
	  cmake --preset $$preset >/dev/null && \
	  cmake --build --preset $$preset -j$(JOBS) || exit 1; \
	done

# Static analysis, then every preset's tests: the host suites, the bounded
# fuzz runs, the Windows builds' binaries and their runs on Wine. All run;
# the run fails if any failed, or if any was skipped, unless ALLOW_SKIPS=1.
ALLOW_SKIPS ?= 0
test: build
	@ALLOW_SKIPS=$(ALLOW_SKIPS) tools/test.sh $(PRESETS)

# Builds the 32-bit program and shows what it prints.
run: deps
	@cmake --preset win32 >/dev/null
	@cmake --build --preset win32 --target osedition -j$(JOBS)
	@tools/show-run.sh build/win32/osedition.exe

clean:
	rm -rf build

# The release package of the last commit: both programs built from clean,
# README and LICENSE in dist/osedition-<version>-windows.zip, with
# dist/BUILDINFO and dist/SHA256SUMS. Signed with osslsigncode when SIGN_KEY
# and SIGN_CERT are given (see README.md).
DIST ?= dist
release: deps
	@SIGN_KEY="$(SIGN_KEY)" SIGN_CERT="$(SIGN_CERT)" \
	  SIGN_PASSWORD_FILE="$(SIGN_PASSWORD_FILE)" SIGN_TIMESTAMP_URL="$(SIGN_TIMESTAMP_URL)" \
	  SIGN_SHA256_ONLY="$(SIGN_SHA256_ONLY)" tools/release.sh "$(DIST)"

# Speed beside the empty program and the tools people use instead.
bench: deps
	@$(MAKE) build PRESETS="host win64 win32" >/dev/null
	@tools/bench.sh

# The fuzz targets for longer: FUZZ_SECONDS each (default 600), through
# the fuzz preset's tests. A failing input stays under build/fuzz, and the
# command that replays it is printed.
FUZZ_SECONDS ?= 600
fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j$(JOBS)
	@OSEDITION_FUZZ_SECONDS=$(FUZZ_SECONDS) ctest --preset fuzz --verbose \
	  --timeout $$(( $(FUZZ_SECONDS) + 300 ))

lint: deps
	@cmake --preset host >/dev/null
	@tools/lint.sh

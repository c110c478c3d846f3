# The two commands: `make run` runs the program's main job, `make test` runs
# every test. Both install what they need with apt-get when it is missing.
PRESETS := host host-asan win32 win64
JOBS := $(shell nproc)

.PHONY: all deps build test run bench fuzz lint clean

all: build

deps:
	@tools/ensure-packages.sh

# Configures and builds every preset.
build: deps
	@for preset in $(PRESETS); do \
	  cmake --preset $$preset >/dev/null && \
	  cmake --build --preset $$preset -j$(JOBS) || exit 1; \
	done

# Every preset's tests; all run, and the run fails if any failed.
test: build
	@failed=""; \
	for preset in $(PRESETS); do \
	  echo "== tests of $$preset"; \
	  ctest --preset $$preset || failed="$$failed $$preset"; \
	done; \
	if [ -n "$$failed" ]; then echo "FAILED:$$failed"; exit 1; fi; \
	echo "All presets passed: $(PRESETS)"

# Builds the 32-bit program and shows what it prints.
run: deps
	@cmake --preset win32 >/dev/null
	@cmake --build --preset win32 --target osedition -j$(JOBS)
	@tools/show-run.sh build/win32/osedition.exe

clean:
	rm -rf build

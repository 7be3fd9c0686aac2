# SPDX-License-Identifier: GPL-3.0-or-later
# Pellimore: `make run` to start it, `make test` to run the whole test suite.
BUILD      ?= build
ASAN_BUILD ?= build-asan
DEB_BUILD  ?= build-deb
# The arm64 cross build (cmake/aarch64-linux-gnu.cmake) and its package: folders of their own.
ARM64_BUILD ?= build-arm64
ARCH       ?= $(shell dpkg --print-architecture)
JOBS       ?= $(shell nproc)
CMAKE_FLAGS ?=

SHELL := bash
.SHELLFLAGS := -o pipefail -ec

# Ninja (installed with the run packages) checks a built tree in milliseconds; ccache, when there, makes a
# rebuild from another checkout cheap. Sources compiled with precompiled headers are cached only with
# these sloppiness settings.
GENERATOR := $(if $(shell command -v ninja),-G Ninja)
CCACHE    := $(shell command -v ccache)
ifneq ($(CCACHE),)
LAUNCHER  := -DCMAKE_C_COMPILER_LAUNCHER=ccache \
  "-DCMAKE_CXX_COMPILER_LAUNCHER=env;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;$(CCACHE)"
endif
# A built tree says nothing: the build's lines that report no work are dropped.
QUIET := grep -v -E '^(ninja: no work to do\.|\[[0-9]+/[0-9]+\] Re-checking globbed directories\.\.\.)$$' || true

.PHONY: all deps test-deps arm64-deps build app run test test-asan bench fuzz deb deb-arm64 build-arm64 test-arm64 clean

all: build

deps:
	@bash scripts/install-deps

test-deps:
	@bash scripts/install-deps --test

# The cross compilers, qemu-user and the arm64 sysroot (scripts/arm64-sysroot); nothing of arm64 is
# installed into this machine's own package database.
arm64-deps: test-deps
	@bash scripts/install-deps --arm64

# Optimised, with line tables only (-g1): a backtrace still names files and lines, and a first build on two
# cores takes half the time that full debug information costs. The sanitizer build keeps full -g.
RELEASE_FLAGS = -O2 -g1 -DNDEBUG

$(BUILD)/CMakeCache.txt: | deps
	@cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$(RELEASE_FLAGS)" \
	  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$(RELEASE_FLAGS)" $(LAUNCHER) $(CMAKE_FLAGS) >/dev/null

# What running needs: the app, its modules and its resources, not the tests.
app: deps $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j $(JOBS) --target app | { $(QUIET); }

# Everything, the tests too (a tree first configured by make run without GoogleTest is turned over to them).
build: test-deps $(BUILD)/CMakeCache.txt
	@grep -q '^PELLIMORE_TESTS:BOOL=ON' $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DPELLIMORE_TESTS=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) | { $(QUIET); }

run: app
	@bash scripts/run $(BUILD) $(ARGS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: test-deps
	@cmake -S . -B $(ASAN_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DPELLIMORE_SANITIZE=ON $(LAUNCHER) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS) | { $(QUIET); }
	@cd $(ASAN_BUILD) && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

# The arm64 build with its tests, cross-compiled; the generators are built natively beside it.
build-arm64: arm64-deps
	@[ -f $(ARM64_BUILD)/CMakeCache.txt ] || cmake -S . -B $(ARM64_BUILD) $(GENERATOR) \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/aarch64-linux-gnu.cmake -DPELLIMORE_TESTS=ON \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$(RELEASE_FLAGS)" \
	  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$(RELEASE_FLAGS)" $(LAUNCHER) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(ARM64_BUILD) -j $(JOBS) | { $(QUIET); }

# Its suite under qemu-user (registered through binfmt, so the programs the tests start run too). What
# cannot mean anything under an emulator skips there and says why (tests/support/Emulated.h).
test-arm64: build-arm64
	@bash scripts/test-arm64 $(ARM64_BUILD) $(JOBS)

bench: build
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks | { $(QUIET); }
	@bash bench/run $(BUILD) $(if $(PHONE),--phone)

fuzz: test-deps
	@bash scripts/fuzz

# The Debian package, built from a copy of the tree in $(DEB_BUILD)/ (dpkg-buildpackage writes beside it);
# make deb ARCH=arm64 (or make deb-arm64) cross-builds the arm64 package into $(DEB_BUILD)-arm64/.
ifeq ($(ARCH),$(shell dpkg --print-architecture))
deb: test-deps
	@bash scripts/deb $(DEB_BUILD)
else
deb: arm64-deps
	@bash scripts/deb $(DEB_BUILD)-$(ARCH) $(ARCH)
endif

deb-arm64:
	@$(MAKE) --no-print-directory deb ARCH=arm64

clean:
	@rm -rf $(BUILD) $(ASAN_BUILD) $(DEB_BUILD) $(DEB_BUILD)-arm64 $(ARM64_BUILD) build-fuzz

# Front door of the build: `make run` and `make test` are all a newcomer needs.
# Everything is built by CMake + Ninja; this file only names the usual steps.
#
#   make run     the packages to build and run, then the program alone (tests off), started
#   make deps    install the Debian packages the build and the tests need (scripts/install-deps)
#   make build   configure build/ (RelWithDebInfo) and build everything, tests included
#   make test    deps + build + every CTest label (unit, slow, gui under Xvfb) in build/
#   make bench   deps + Release build in build-bench/ and a run of every benchmark program
#   make install the packages to build, then the program, its menu entry and icon under PREFIX
#   make demo    deps + build, then the simulated table, the stats server and Foldwatch
#                watching them (on a virtual display with screenshots when there is none)
#   make windows the Windows program, foldwatch.exe, cross-built in build-windows/ (the toolkit
#                for Windows is built once per machine from Debian's source package and kept)
#   make windows-test   the Windows programs end to end under Wine (label wine-e2e)
#   make windows-package  make windows, then its portable zip and its installer in
#                build-windows/package/ (scripts/windows-package)
#   make format-check   clang-format in check mode over our sources (CI's packages)
#   make clean   remove every build tree (build*/)
#
# Variables (on the command line or in the environment):
#   FOLDWATCH_WERROR=ON|OFF  warnings as errors (CI: ON); unset keeps the tree's last choice
#   CMAKE_FLAGS=...          more -D options for CMake
#   CTEST_JOBS=2             test programs run in parallel
#   BENCH_FLAGS=...          more benchmark options, e.g. --benchmark_filter=Seven
#   PREFIX=/usr/local        where make install puts the program (DESTDIR= for staging)

BUILD_DIR        ?= build
BUILD_TYPE       ?= RelWithDebInfo
BENCH_DIR        ?= build-bench
WINDOWS_DIR      ?= build-windows
FOLDWATCH_WERROR ?=
CMAKE_FLAGS      ?=
CTEST_JOBS       ?= 2
BENCH_FLAGS      ?=
PREFIX           ?= /usr/local

CMAKE ?= cmake
CTEST ?= ctest

# Given only when set, so that a tree keeps the choice it was last configured with.
WERROR_FLAG = $(if $(FOLDWATCH_WERROR),-DFOLDWATCH_WERROR=$(FOLDWATCH_WERROR))

.PHONY: all deps deps-run deps-ci configure configure-run build build-run test bench run \
        demo install windows windows-package windows-test format-check clean

all: build

# The three package sets of scripts/install-deps: to build and run, + the tests, + CI's stages.
deps-run:
	./scripts/install-deps run

deps:
	./scripts/install-deps test

deps-ci:
	./scripts/install-deps ci

# Configured on every call, so that an option given now (FOLDWATCH_WERROR, CMAKE_FLAGS) takes
# effect; a configure of an existing tree takes about a second. The program alone is
# configured without the test programs (GoogleTest need not be installed for it); a later
# `make build` or `make test` turns them on again and builds only what is missing.
configure: deps
	$(CMAKE) -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	  -DBUILD_TESTING=ON $(WERROR_FLAG) $(CMAKE_FLAGS)

configure-run: deps-run
	$(CMAKE) -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	  -DBUILD_TESTING=OFF $(WERROR_FLAG) $(CMAKE_FLAGS)

build: configure
	$(CMAKE) --build $(BUILD_DIR)

# The program and nothing else.
build-run: configure-run
	$(CMAKE) --build $(BUILD_DIR) --target foldwatch

test: build
	$(CTEST) --test-dir $(BUILD_DIR) --output-on-failure -j$(CTEST_JOBS)

# Every executable that bench/ builds is a Google Benchmark program; each runs on its own, one
# after the other, so that they do not compete for the two cores. Each runs on a private
# virtual display (some measure real windows), without sound and with its own settings folder.
bench: deps
	$(CMAKE) -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DBUILD_BENCHMARKS=ON -DBUILD_TESTING=OFF $(WERROR_FLAG) $(CMAKE_FLAGS)
	$(CMAKE) --build $(BENCH_DIR)
	@programs=$$(find $(BENCH_DIR)/bench -maxdepth 1 -type f -perm -u+x | sort); \
	if [ -z "$$programs" ]; then \
	  echo "make bench: no benchmark program in $(BENCH_DIR)/bench" >&2; exit 1; \
	fi; \
	for program in $$programs; do \
	  echo "== $$program"; \
	  SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$(CURDIR)/$(BENCH_DIR)/config" \
	    ./scripts/run-under-xvfb "$$program" --benchmark_repetitions=5 \
	    --benchmark_report_aggregates_only=true $(BENCH_FLAGS) || exit 1; \
	done

# Opens Foldwatch; its exit status is always 1 (the program ends abruptly by design), which
# is not an error of make. Without a display there is nothing to open: make demo shows it.
run: build-run
	@if [ -z "$${DISPLAY:-}" ] && [ -z "$${WAYLAND_DISPLAY:-}" ]; then \
	  echo "make run: no display here. 'make demo' runs Foldwatch on a virtual display and" >&2; \
	  echo "saves screenshots of it in $(BUILD_DIR)/demo/ (see docs/demo.png)." >&2; \
	  exit 1; \
	fi
	$(BUILD_DIR)/app/foldwatch || [ $$? -eq 1 ]

# The whole pipeline on the simulated table; DEMO_SECONDS=N to run longer (default 60).
demo: build
	./scripts/demo $(BUILD_DIR)

# The program, a menu entry that desktop menus find, and the icon in the hicolor theme.
install: build-run
	install -Dm755 $(BUILD_DIR)/app/foldwatch "$(DESTDIR)$(PREFIX)/bin/foldwatch"
	sed 's|@BINDIR@|$(PREFIX)/bin|' app/foldwatch.desktop.in > $(BUILD_DIR)/foldwatch.desktop
	install -Dm644 $(BUILD_DIR)/foldwatch.desktop \
	  "$(DESTDIR)$(PREFIX)/share/applications/foldwatch.desktop"
	install -Dm644 $(BUILD_DIR)/resources/generated/IDR_FOLDWATCH.png \
	  "$(DESTDIR)$(PREFIX)/share/icons/hicolor/32x32/apps/foldwatch.png"

# The Windows program, cross-built; the toolkit for Windows is built on first use and cached.
windows:
	./scripts/install-deps windows
	./scripts/build-windows $(WINDOWS_DIR) $(WERROR_FLAG) $(CMAKE_FLAGS)

# foldwatch-<version>-windows-x64.zip and foldwatch-<version>-windows-x64-setup.exe (NSIS).
windows-package: windows
	./scripts/windows-package $(WINDOWS_DIR)

# The Windows programs end to end under Wine, beside this machine's build of the stand-in
# server and the command-line tools (the wine-e2e label of the Linux build tree).
windows-test: windows build
	$(CMAKE) -S . -B $(BUILD_DIR) -DFOLDWATCH_WINDOWS_BUILD_DIR=$(abspath $(WINDOWS_DIR))
	$(CTEST) --test-dir $(BUILD_DIR) -L wine-e2e --output-on-failure

format-check: deps-ci
	@files=$$(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h'); \
	clang-format --dry-run --Werror $$files

clean:
	rm -rf $(sort build $(BUILD_DIR) $(BENCH_DIR) $(wildcard build-*/))

# Thin front door over CMake: every target installs what is missing first.
BUILD_DIR ?= build
ASAN_DIR ?= build-asan
FUZZ_DIR ?= build-fuzz
WIN_DIR ?= build-windows
# The cross toolchain's cache (scripts/install-windows-deps builds it once per machine).
MDE_WINDOWS_ROOT ?= $(or $(XDG_CACHE_HOME),$(HOME)/.cache)/music-data-editor/windows
export MDE_WINDOWS_ROOT
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
# WERROR=ON turns compiler warnings into errors (CI does).
WERROR ?= OFF

# cmake's configure output is shown only when configuring fails.
quiet_configure = out=$$(cmake $(1) 2>&1) || { printf '%s\n' "$$out" >&2; exit 1; }

.PHONY: deps configure build test bench run package fuzz sanitize clean windows-deps windows \
  windows-test windows-package

deps:
	@scripts/install-deps

configure: deps
	@$(call quiet_configure,-S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DMDE_WERROR=$(WERROR) $(CMAKE_FLAGS))

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD_DIR)/bin/bench_*; do echo "== $$b"; $$b; done

run: build
	@$(BUILD_DIR)/bin/music-data-editor

# The installable package of this platform (Debian/Ubuntu: a .deb in $(BUILD_DIR)).
package: build
	@cmake --build $(BUILD_DIR) --target package

# libFuzzer targets under ASan + UBSan, FUZZ_SECONDS each (default 60).
fuzz: deps
	@FUZZ_BUILD_DIR=$(FUZZ_DIR) scripts/fuzz

# The whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer. The tests
# labelled long (the same saves as the others, only at full size) are left out: under the
# sanitizers they take many minutes and find nothing the small ones do not.
sanitize: deps
	@$(call quiet_configure,-S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMDE_SANITIZE=ON -DMDE_BUILD_BENCH=OFF -DMDE_WERROR=$(WERROR) $(CMAKE_FLAGS))
	@cmake --build $(ASAN_DIR) -j $(JOBS)
	@cd $(ASAN_DIR) && ASAN_OPTIONS=detect_leaks=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=$(CURDIR)/scripts/ubsan.supp \
	  ctest --output-on-failure -j $(JOBS) -LE long

# Windows, built on Linux with MinGW-w64 and run under Wine. The first run installs the cross
# toolchain and builds the cross Qt (about 15 minutes on 5 cores, 35 on 2); later runs reuse it.
windows-deps:
	@scripts/install-windows-deps >/dev/null

windows: windows-deps
	@$(call quiet_configure,-S . -B $(WIN_DIR) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release -DMDE_BUILD_TESTS=ON -DMDE_BUILD_BENCH=OFF -DMDE_FUZZ=OFF -DMDE_WERROR=$(WERROR) $(CMAKE_FLAGS))
	@cmake --build $(WIN_DIR) -j $(JOBS)

# The whole suite under Wine, headless, in the build's own Wine prefix; the Wine processes end
# with it whatever the outcome.
windows-test: windows
	@$(WIN_DIR)/wine-run --start
	@cd $(WIN_DIR) && status=0; ctest --output-on-failure -j $(JOBS) || status=$$?; \
	  ./wine-run --stop; exit $$status

# The portable ZIP and the installer, in $(WIN_DIR).
windows-package: windows
	@cd $(WIN_DIR) && cpack -C Release

clean:
	@rm -rf $(BUILD_DIR) $(ASAN_DIR) $(FUZZ_DIR) $(WIN_DIR)

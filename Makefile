# Thin front door over CMake: every target installs what is missing first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: deps configure build test bench run fuzz sanitize clean

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD_DIR)/bin/bench_*; do echo "== $$b"; $$b; done

run: build
	@$(BUILD_DIR)/bin/music-data-editor

# libFuzzer targets under ASan + UBSan, FUZZ_SECONDS each (default 60).
fuzz: deps
	@scripts/fuzz

# The whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer. The tests
# labelled long (the same saves as the others, only at full size) are left out: under the
# sanitizers they take many minutes and find nothing the small ones do not.
sanitize: deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMDE_SANITIZE=ON -DMDE_BUILD_BENCH=OFF >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && ASAN_OPTIONS=detect_leaks=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=$(CURDIR)/scripts/ubsan.supp \
	  ctest --output-on-failure -j $(JOBS) -LE long

clean:
	@rm -rf $(BUILD_DIR)

# Two entry points: `make run` builds the library and the example program alone
# and runs the example, `make test` builds a Release and a sanitizer (ASan +
# UBSan) build with the test suite and runs the suite on both.
# `make install PREFIX=DIR` installs the library of `make run`'s build.
# `make test-win32` cross-builds the 32-bit DLL and runs the suite under wine.
JOBS ?= $(shell nproc)
BUILD ?= build
CMAKE ?= cmake
PREFIX ?= /usr/local
# cmake --build runs make beneath this one: without this, every directory it
# enters and leaves is a line.
MAKEFLAGS += --no-print-directory

.PHONY: all release release-tests asan run install test test-release test-asan test-win32 bench clean

all: release

# Needs nothing beyond the compilers and CMake (no GoogleTest). Quiet: what
# CMake and make report goes to standard output, while errors and warnings
# go to standard error and still show.
release:
	@echo "Building the library, examples/report_demo and examples/table.f90 in $(BUILD)/release"
	@$(CMAKE) -S . -B $(BUILD)/release -DCMAKE_BUILD_TYPE=Release -DVN_TESTS=OFF >/dev/null
	@$(CMAKE) --build $(BUILD)/release -j $(JOBS) --target report_demo fortran_example >/dev/null

# The same Release build with the test suite.
release-tests:
	$(CMAKE) -S . -B $(BUILD)/release-tests -DCMAKE_BUILD_TYPE=Release
	$(CMAKE) --build $(BUILD)/release-tests -j $(JOBS)

asan:
	$(CMAKE) -S . -B $(BUILD)/asan -DCMAKE_BUILD_TYPE=Debug -DVN_SANITIZE=ON
	$(CMAKE) --build $(BUILD)/asan -j $(JOBS)

run: release
	@cd $(BUILD)/release/examples && ./report_demo && echo '--- report.txt:' && cat report.txt && \
	  echo '--- with an argument (OPEN of a missing file, STATUS='"'OLD'"'):' && \
	  { PATH=.. ./report_demo missing; code=$$?; echo; echo "exit code $$code"; }
	@cd $(BUILD)/release/examples && if [ -x table ]; then \
	  echo '--- examples/table.f90, compiled by gfortran, run through the adapter:' && \
	  PATH=..:$$PATH ./table && echo && echo '--- table.txt:' && cat table.txt; \
	else echo '--- gfortran not installed: examples/table.f90 not run'; fi

install: release
	$(CMAKE) --install $(BUILD)/release --prefix $(PREFIX)

test: test-release test-asan

test-release: release-tests
	ctest --test-dir $(BUILD)/release-tests -j $(JOBS) --output-on-failure

test-asan: asan
	ctest --test-dir $(BUILD)/asan -j $(JOBS) --output-on-failure

# wine keeps its prefix in the build directory, never asks for its optional
# components (mscoree, mshtml) and shows no window (no DISPLAY). One
# persistent wine server serves the whole build and test run (a server per
# test program would start wine anew each time) and is stopped at the end,
# whatever the outcome, so that nothing outlives the run. wine now and then
# kills a test program with a host SIGSEGV as the process ends, after its
# test has passed: each test may run twice, and one that fails by itself
# fails both times.
WIN32_DIR = $(BUILD)/win32
WINE_ENV = env -u DISPLAY WINEPREFIX=$(abspath $(WIN32_DIR))/wineprefix WINEDEBUG=-all \
	WINEDLLOVERRIDES="mscoree,mshtml="

test-win32:
	$(CMAKE) -S . -B $(WIN32_DIR) -DCMAKE_TOOLCHAIN_FILE=$(abspath cmake/mingw-i686.cmake) -DCMAKE_BUILD_TYPE=Release
	mkdir -p $(WIN32_DIR)/wineprefix
	$(WINE_ENV) sh -c 'trap "wineserver -k" EXIT; wineserver -p && wineboot -i && \
	  $(CMAKE) --build $(WIN32_DIR) -j $(JOBS) && \
	  ctest --test-dir $(WIN32_DIR) -j $(JOBS) --output-on-failure --repeat until-pass:2'

bench: release
	$(CMAKE) --build $(BUILD)/release -j $(JOBS) --target bench_all
	$(BUILD)/release/bench/run_bench.sh

clean:
	rm -rf $(BUILD)

# `make fuzz` builds the libFuzzer targets with clang and runs each for
# FUZZ_SECONDS seconds, starting from its seeds in fuzz/corpus/<target>/
# (and its dictionary fuzz/<target>.dict when there is one);
# new inputs and crash artifacts stay in the build tree.
FUZZ_SECONDS ?= 60
.PHONY: fuzz
fuzz:
	$(CMAKE) -S . -B $(BUILD)/fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DVN_FUZZ=ON -DVN_TESTS=OFF
	$(CMAKE) --build $(BUILD)/fuzz -j $(JOBS) --target fuzz_all
	set -e; for t in $(BUILD)/fuzz/fuzz/*_fuzz; do \
	  name=$$(basename $$t); work=$(BUILD)/fuzz/corpus/$$name; mkdir -p $$work; \
	  seeds=fuzz/corpus/$$name; [ -d $$seeds ] || seeds=; \
	  dict=; [ -f fuzz/$$name.dict ] && dict=-dict=fuzz/$$name.dict; \
	  $$t -max_total_time=$(FUZZ_SECONDS) -timeout=10 -print_final_stats=1 $$dict \
	    -artifact_prefix=$(BUILD)/fuzz/$$name- $$work $$seeds; \
	done

# Two entry points: `make run` builds and runs the example program, `make test`
# builds a Release and a sanitizer (ASan + UBSan) build and runs the suite on both.
JOBS ?= $(shell nproc)
BUILD ?= build
CMAKE ?= cmake

.PHONY: all run test test-release test-asan bench clean

all: release

release:
	$(CMAKE) -S . -B $(BUILD)/release -DCMAKE_BUILD_TYPE=Release
	$(CMAKE) --build $(BUILD)/release -j $(JOBS)

asan:
	$(CMAKE) -S . -B $(BUILD)/asan -DCMAKE_BUILD_TYPE=Debug -DVN_SANITIZE=ON
	$(CMAKE) --build $(BUILD)/asan -j $(JOBS)

run: release
	cd $(BUILD)/release/examples && ./report_demo

test: test-release test-asan

test-release: release
	ctest --test-dir $(BUILD)/release -j $(JOBS) --output-on-failure

test-asan: asan
	ctest --test-dir $(BUILD)/asan -j $(JOBS) --output-on-failure

bench: release
	$(CMAKE) --build $(BUILD)/release -j $(JOBS) --target bench_all
	$(BUILD)/release/bench/run_bench.sh

clean:
	rm -rf $(BUILD)

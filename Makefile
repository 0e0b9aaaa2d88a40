# The two commands of the README:
#   make test   set up, build with AddressSanitizer + UndefinedBehaviorSanitizer, run every test,
#               then run each test binary whole once more, shuffled with a new seed each time,
#               then build the sound and audio device tests with ThreadSanitizer and run them,
#               then build the libFuzzer harnesses with clang and run each for a few seconds
#   make run    set up, build optimised, start the game
# Other targets: make bench (optimised benchmarks), make fuzz (libFuzzer harnesses with clang), make clean,
#   make demo-sheet (the demo game's contact sheet and member list in build/release/data).

JOBS ?= $(shell nproc)
TEST_DIR := build/test
RELEASE_DIR := build/release
FUZZ_DIR := build/fuzz
TSAN_DIR := build/tsan
# The tests that run threads of their own: the sound engine's service thread and the audio output
# (with the sound engine's and the platform's leak probes, which their labels run too).
TSAN_TARGETS := test_sound test_platform_audio leak_probe_sound leak_probe_platform

export ASAN_OPTIONS := abort_on_error=1:detect_leaks=1:strict_string_checks=1:check_initialization_order=1
export UBSAN_OPTIONS := halt_on_error=1:print_stacktrace=1
export TSAN_OPTIONS := halt_on_error=1:second_deadlock_stack=1

.PHONY: setup test run bench fuzz clean demo-sheet

setup:
	@./scripts/setup.sh

test: setup
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVI_SANITIZE=ON -DTOVI_WERROR=ON -DTOVI_BENCH=OFF
	cmake --build $(TEST_DIR) -j $(JOBS)
	ctest --test-dir $(TEST_DIR) -j $(JOBS) --output-on-failure --timeout 300
	python3 tools/run_whole_binaries.py $(TEST_DIR) --jobs $(JOBS)
	cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVI_TSAN=ON -DTOVI_WERROR=ON -DTOVI_BENCH=OFF
	cmake --build $(TSAN_DIR) -j $(JOBS) --target $(TSAN_TARGETS)
	ctest --test-dir $(TSAN_DIR) -L '^(sound|platform)$$' -j $(JOBS) --output-on-failure --timeout 300
	$(MAKE) --no-print-directory fuzz
	ctest --test-dir $(FUZZ_DIR) -R '_fuzz_short$$' -j $(JOBS) --output-on-failure --timeout 120

run: setup
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVI_TESTS=OFF -DTOVI_BENCH=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target tovi
	$(RELEASE_DIR)/bin/tovi

# Each benchmark runs BENCH_RUNS times; the table at the end compares medians measured in the same run.
BENCH_RUNS ?= 5
BENCH_ARGS = --benchmark_repetitions=$(BENCH_RUNS) --benchmark_report_aggregates_only=true --benchmark_min_time=0.2 \
	--benchmark_out_format=csv

bench: setup
	cmake -S . -B $(RELEASE_DIR)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVI_TESTS=OFF -DTOVI_BENCH=ON
	cmake --build $(RELEASE_DIR)-bench -j $(JOBS)
	$(RELEASE_DIR)-bench/bench/dxdraw/raster/bench_raster $(BENCH_ARGS) --benchmark_out=$(RELEASE_DIR)-bench/raster.csv
	$(RELEASE_DIR)-bench/bench/dxdraw/bench_dxdraw $(BENCH_ARGS) --benchmark_out=$(RELEASE_DIR)-bench/dxdraw.csv
	$(RELEASE_DIR)-bench/bench/textscript/bench_textscript $(BENCH_ARGS) --benchmark_out=$(RELEASE_DIR)-bench/textscript.csv
	$(RELEASE_DIR)-bench/bench/script/bench_script $(BENCH_ARGS) --benchmark_out=$(RELEASE_DIR)-bench/script.csv
	$(RELEASE_DIR)-bench/bench/program/bench_program $(BENCH_ARGS) --benchmark_out=$(RELEASE_DIR)-bench/program.csv
	$(RELEASE_DIR)-bench/bench/platform/bench_platform $(BENCH_ARGS) --benchmark_out=$(RELEASE_DIR)-bench/platform.csv
	@awk -f bench/ratio_table.awk $(RELEASE_DIR)-bench/raster.csv $(RELEASE_DIR)-bench/dxdraw.csv \
		$(RELEASE_DIR)-bench/textscript.csv $(RELEASE_DIR)-bench/script.csv $(RELEASE_DIR)-bench/program.csv

demo-sheet: setup
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVI_TESTS=OFF -DTOVI_BENCH=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target demo_sheet

fuzz: setup
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVI_FUZZ=ON -DTOVI_BENCH=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers

clean:
	rm -rf build

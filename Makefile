# The two everyday commands: `make run` and `make test`. Both install what is missing first.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo Ninja || echo "Unix Makefiles")
JOBS ?= 2
# One build at a time on this machine: every build step takes this lock.
LOCK := flock /tmp/partivox-build.lock
# Paths below the checkout are hashed relative to it, so other checkouts share the compiler cache.
export CCACHE_BASEDIR := $(CURDIR)

PREFIX ?= /usr/local

.PHONY: all deps configure build run test install package tsan bench bench-idle format clean screenshots fuzz-build fuzz-presets fuzz-globalsave fuzz-remote

all: build

deps:
	@./scripts/install-deps.sh

configure: deps
	@$(LOCK) cmake -S . -B $(BUILD_DIR) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null

build: configure
	@$(LOCK) cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@./scripts/run.sh $(BUILD_DIR)

# -noreset: the display keeps its atoms while one test ends and the next begins (a reset
# between two test programs on one display left a starting one with atoms it could not use).
test: build
	@cd $(BUILD_DIR) && xvfb-run -a -s "-screen 0 1440x1000x24 -noreset" ctest --output-on-failure -j $(JOBS)

# Installs the program under PREFIX (default /usr/local; DESTDIR is honoured): the program as
# `partivox`, its desktop entry, icons, metainfo, man page, manual and systemd user unit.
install: build
	@cmake --install $(BUILD_DIR) --prefix $(PREFIX) --strip

# The Debian package, build/partivox_<version>_<arch>.deb: `apt-get install ./build/partivox_*.deb`.
package: build
	@$(LOCK) cmake --build $(BUILD_DIR) --target package

# The engine tests under ThreadSanitizer.
tsan: deps
	@$(LOCK) cmake -S . -B build-tsan -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPARTIVOX_TSAN=ON >/dev/null
	@$(LOCK) cmake --build build-tsan -j $(JOBS) --target partivox_tests
	@cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" xvfb-run -a ./tests/partivox_tests --gtest_filter='$(or $(TSAN_FILTER),Engine*:Delayed*:Humanizer*:Mono*:Poly*:Matrix*:MidiProcessor*)'

# Benchmarks run in a network namespace of their own (the program they start broadcasts).
bench: deps
	@$(LOCK) cmake -S . -B build-bench -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Release -DPARTIVOX_BENCH=ON >/dev/null
	@$(LOCK) cmake --build build-bench -j $(JOBS) --target partivox_bench
	@PARTIVOX_APP=$$(find build-bench -type f -name Partivox -perm -u+x | head -n 1) \
		PARTIVOX_BARE_WINDOW=build-bench/bench/bare-x-window \
		xvfb-run -a -s "-screen 0 1440x1000x24" unshare --net sh -c 'ip link set lo up && exec ./build-bench/bench/partivox_bench "$$@"' sh $(BENCH_ARGS)

# The running program's CPU, idle and playing, next to a bare JACK client with the same ports.
bench-idle: build
	@./scripts/bench-idle.sh $(BUILD_DIR)

# libFuzzer runs (clang): FUZZ_SECONDS each, corpus kept in build-fuzz/corpus-<name>.
FUZZ_SECONDS ?= 600
# A smaller quarantine for freed memory keeps the sanitizer itself within the fuzzers' 512 MB limit.
FUZZ_ASAN_OPTIONS ?= quarantine_size_mb=64
fuzz-build:
	@./scripts/install-deps.sh fuzz
	@$(LOCK) cmake -S . -B build-fuzz -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPARTIVOX_FUZZ=ON \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@$(LOCK) cmake --build build-fuzz -j $(JOBS) --target $(FUZZ_TARGET)

fuzz-presets:
	@$(MAKE) --no-print-directory fuzz-build FUZZ_TARGET=PresetFuzzer
	@mkdir -p build-fuzz/corpus-presets && cp -n resources/presets/*.xml build-fuzz/corpus-presets/ 2>/dev/null || true
	@cd build-fuzz && ASAN_OPTIONS=$(FUZZ_ASAN_OPTIONS) xvfb-run -a ./fuzz/PresetFuzzer -rss_limit_mb=512 -timeout=1 -max_total_time=$(FUZZ_SECONDS) -max_len=65536 corpus-presets

fuzz-globalsave:
	@$(MAKE) --no-print-directory fuzz-build FUZZ_TARGET=GlobalSaveFuzzer
	@mkdir -p build-fuzz/corpus-globalsave
	@cd build-fuzz && ASAN_OPTIONS=$(FUZZ_ASAN_OPTIONS) xvfb-run -a ./fuzz/GlobalSaveFuzzer -rss_limit_mb=512 -timeout=1 -max_total_time=$(FUZZ_SECONDS) -max_len=65536 corpus-globalsave

# The remote's frame decoder and value-tree check, built on its own with only the modules
# they need (fuzz/remote).
fuzz-remote:
	@./scripts/install-deps.sh fuzz
	@$(LOCK) cmake -S fuzz/remote -B build-fuzz-remote -G "$(GENERATOR)" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@$(LOCK) cmake --build build-fuzz-remote -j $(JOBS)
	@mkdir -p build-fuzz-remote/corpus
	@cd build-fuzz-remote && PARTIVOX_FUZZ_SEEDS=corpus ./ValueTreeFrameFuzzer corpus -dict=../fuzz/ValueTreeFrameFuzzer.dict \
		-rss_limit_mb=512 -timeout=1 -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1

screenshots: build
	@./scripts/screenshots.sh $(BUILD_DIR)

format:
	@find src tests bench tools -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR) build-tsan build-bench build-fuzz build-fuzz-remote

# Front door for building, testing and running Kovira Live. Everything goes
# through CMake and CTest; this file only picks the options.

SANITIZE ?= 0
FUZZ_SECONDS ?= 60
JOBS ?= 2

ifeq ($(SANITIZE),1)
BUILD := build-asan
CMAKE_EXTRA := -DKOVIRA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
export ASAN_OPTIONS := detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS := print_stacktrace=1:halt_on_error=1
else
BUILD := build
CMAKE_EXTRA :=
endif

# Cache hits across checkouts in other folders (CI builds a fresh clone).
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
LAUNCHER := $(shell command -v ccache >/dev/null 2>&1 && echo "-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache")

.PHONY: all deps configure build test bench fuzz demo install clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(GENERATOR) $(LAUNCHER) $(CMAKE_EXTRA)

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	scripts/run-tests $(BUILD)

bench: build
	for bench in $(BUILD)/bin/kovira_*bench; do $$bench --benchmark_min_time=0.2 || exit 1; done

fuzz: deps
	scripts/run-fuzzers $(FUZZ_SECONDS)

demo: build
	scripts/demo $(BUILD)/bin

install: build
	cmake --install $(BUILD)

clean:
	rm -rf build build-asan build-fuzz

# The two everyday commands: `make run` and `make test`.
PRESET ?= debug
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc)
export QVX_HOME ?= $(CURDIR)/build/qvx-home

.PHONY: all deps configure build test run bench sanitize tsan clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then cmake --preset $(PRESET); fi

build: configure
	cmake --build --preset $(PRESET) -j $(JOBS)

# The data-store tests run on SQLite and, inside a throw-away server that
# scripts/with-postgres starts when PostgreSQL is installed, on PostgreSQL.
# Every header of ours is first compiled on its own (cmake/QVXHeaderCheck.cmake).
test: build
	cmake --build --preset $(PRESET) -j $(JOBS) --target qvx_header_check
	scripts/with-postgres ctest --preset $(PRESET) -j $(JOBS) || { scripts/test-failures $(BUILD_DIR); exit 1; }

# The suite under AddressSanitizer with UndefinedBehaviorSanitizer, and the
# threaded suites (hardware, controllers) under ThreadSanitizer, each in a
# build folder of its own. Not part of .ci/run: they take long.
sanitize:
	$(MAKE) test PRESET=asan

tsan:
	$(MAKE) test PRESET=tsan

# Full benchmark runs on an optimised build; the figures are for reading,
# make test only checks that every benchmark still runs. Each runs offscreen
# on a data home of its own, as its smoke test does.
BENCHMARKS = QVXBenchmarks LumaplotBenchmarks StravoReportBenchmarks StravoGXBreathBenchmarks
bench: deps
	@if [ ! -f build/release/build.ninja ]; then cmake --preset release; fi
	cmake --build --preset release -j $(JOBS) --target $(BENCHMARKS)
	for b in $(BENCHMARKS); do \
	  QT_QPA_PLATFORM=offscreen QVX_HOME=$(CURDIR)/build/release/bench-home/$$b \
	  XDG_CONFIG_HOME=$(CURDIR)/build/release/bench-home/config build/release/bin/$$b || exit 1; \
	done

# The workstation program on the data home (default build/qvx-home), with
# the simulated analyzer standing in unless the settings name a real one.
run: build
	scripts/run-stravo $(BUILD_DIR)/bin

clean:
	rm -rf build

# The two everyday commands: `make run` and `make test`.
PRESET ?= debug
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc)
export QVX_HOME ?= $(CURDIR)/build/qvx-home

.PHONY: all deps configure build test run bench clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then cmake --preset $(PRESET); fi

build: configure
	cmake --build --preset $(PRESET) -j $(JOBS)

# The data-store tests run on SQLite and, inside a throw-away server that
# scripts/with-postgres starts when PostgreSQL is installed, on PostgreSQL.
test: build
	scripts/with-postgres ctest --preset $(PRESET) -j $(JOBS)

# Full benchmark runs on an optimised build; the figures are for reading,
# make test only checks that every benchmark still runs.
bench: deps
	@if [ ! -f build/release/build.ninja ]; then cmake --preset release; fi
	cmake --build --preset release -j $(JOBS) --target QVXBenchmarks
	build/release/bin/QVXBenchmarks

run: build
	@echo "The workstation program does not exist yet."
	@echo "What exists today, as libraries with their tests (make test): the platform layer,"
	@echo "the class library and its input controls, the hardware layer (devices, the hardware"
	@echo "boss, the main analyzer, serial ports, channel kinds, record/playback, the I/O managers"
	@echo "of the USB analyzer and of the serial instruments), the domain model with the"
	@echo "pulmonary-function calculations, gas-exchange calculations and the interpretation,"
	@echo "the data store (patients, visits, efforts, reference, staff, audit and calibration data)"
	@echo "on SQLite and PostgreSQL, the calculation server, the visual toolkit and chart layer"
	@echo "(pictures: $(BUILD_DIR)/bin/QVXVTKGallery <folder>), the workstation's settings store and"
	@echo "shell dialogs (pictures: build/screens after make test), and the report program"
	@echo "$(BUILD_DIR)/bin/QVXAssert. The simulated analyzer $(BUILD_DIR)/bin/QVXAnalyzerSim prints"
	@echo "the device path to give the analyzer's port."

clean:
	rm -rf build

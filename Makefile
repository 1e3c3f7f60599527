# The two commands of the README: `make demo` and `make test`. Both install what is missing.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps build native win32 win64 test test-native test-wine demo bench clean

all: build

deps:
	@scripts/deps.sh

build: native win32 win64

native: deps
	@cmake -S . -B build/native $(CMAKE_FLAGS) >/dev/null
	@cmake --build build/native -j $(JOBS)

win32: deps
	@cmake -S . -B build/win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake $(CMAKE_FLAGS) >/dev/null
	@cmake --build build/win32 -j $(JOBS)

win64: deps
	@cmake -S . -B build/win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake $(CMAKE_FLAGS) >/dev/null
	@cmake --build build/win64 -j $(JOBS)

test: build
	@scripts/run-tests.sh

test-native: native
	@ctest --test-dir build/native --output-on-failure

test-wine: native win64
	@scripts/run-tests.sh wine

demo: build
	@scripts/demo.sh

bench: build
	@scripts/bench.sh

clean:
	rm -rf build/native build/win32 build/win64

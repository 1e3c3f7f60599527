# The two commands of the README: `make demo` and `make test`. Both install what is missing.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps build native asan win32 win64 wine-root test test-native test-wine demo bench clean

all: build

deps:
	@scripts/deps.sh

# The shipped i686 build and the native one. The x86_64 build is made on demand, by
# scripts/windows-build.sh, only where this machine runs no 32-bit code under Wine.
build: native win32

native: deps
	@cmake -S . -B build/native $(CMAKE_FLAGS) >/dev/null
	@cmake --build build/native -j $(JOBS)

# The native tests once more under AddressSanitizer and UndefinedBehaviorSanitizer, in a folder
# of their own: an overread whose output happens to be right fails here. No recovery, so that a
# UBSan finding fails its test. Only what the native tests run is built, at -O1 (the sanitizers'
# own advice, and quicker to build), and each test program is one CTest test: a sanitized start
# is slow, and the per-case tests are in build/native.
SANITIZE = -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer

asan: deps
	@cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Sanitize -DCMAKE_CXX_FLAGS="-O1 $(SANITIZE)" \
	    -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE)" -DHV_TEST_PROGRAMS_WHOLE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build build/asan -j $(JOBS) --target native_tests

win32: deps
	@cmake -S . -B build/win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake $(CMAKE_FLAGS) >/dev/null
	@cmake --build build/win32 -j $(JOBS)

win64: deps
	@cmake -S . -B build/win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake $(CMAKE_FLAGS) >/dev/null
	@cmake --build build/win64 -j $(JOBS)

# Wine 10 in a Debian 13 tree under build/ (scripts/wine-root.sh), made once when needed.
wine-root: deps
	@scripts/wine-root.sh >/dev/null

test: build asan
	@scripts/run-tests.sh

test-native: native
	@ctest --test-dir build/native --output-on-failure

test-wine: build
	@scripts/run-tests.sh wine

demo: build
	@scripts/demo.sh

bench: build
	@scripts/bench.sh

clean:
	rm -rf build/native build/asan build/win32 build/win64

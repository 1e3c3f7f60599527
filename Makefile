# The two commands of the README: `make demo` and `make test`. Both install what is missing.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# CMake's own makefiles are sub-makes: without this each step is framed by two lines naming
# its directory.
MAKEFLAGS += --no-print-directory

.PHONY: all deps build native asan win32 win64 tests wine-root test test-native test-wine demo bench clean

all: build

deps:
	@scripts/deps.sh

# Configures build/$(1) once; the toolchain file is given only then (CMake keeps it, and warns
# when it is given again).
configure = cmake -S . -B build/$(1) $(if $(wildcard build/$(1)/CMakeCache.txt),,$(2)) $(CMAKE_FLAGS) >/dev/null

# What the demo needs: the builder (native), the shipped i686 programs and the sample product.
# The test programs are built by `make tests`.
# mksetup pack and init take the shipped programs from beside mksetup: setup.exe, UnInstal.Exe
# and the starter program of the i686 build, copied there once both builds are done (the
# native build comes first, so it cannot copy them itself).
BESIDE_MKSETUP = build/win32/setup.exe build/win32/UnInstal.Exe build/win32/Starter.exe
build: native win32
	@cp $(BESIDE_MKSETUP) build/native/tools/mksetup/

native: deps
	@$(call configure,native)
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
	@[ ! -f build/win32/setup.exe ] || cp $(BESIDE_MKSETUP) build/asan/tools/mksetup/

win32: deps
	@$(call configure,win32,-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake)
	@cmake --build build/win32 -j $(JOBS)

# The same sources for x86_64: the benches' build where this machine runs no 32-bit code
# (their figures never come from emulation; bench/bench-road.sh). Not part of the demo or the
# tests.
win64: deps
	@$(call configure,win64,-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake)
	@cmake --build build/win64 -j $(JOBS)

# The test programs: the native ones and the i686 Wine tests.
tests: build
	@cmake --build build/native -j $(JOBS) --target native_tests
	@cmake --build build/win32 -j $(JOBS) --target wine_tests

# The Wine that runs the shipped i686 programs (scripts/wine-root.sh), made once when needed.
wine-root: deps
	@scripts/wine-root.sh auto >/dev/null

# The Wine root is made (once) while the programs build: much of its time is download and
# unpacking, which overlaps well with compiling.
test: deps
	@scripts/wine-root.sh auto >/dev/null & root=$$!; \
	  $(MAKE) tests asan; built=$$?; wait $$root || exit 1; [ $$built = 0 ] || exit 1; \
	  scripts/run-tests.sh

test-native: native
	@cmake --build build/native -j $(JOBS) --target native_tests
	@ctest --test-dir build/native --output-on-failure

test-wine: tests
	@scripts/run-tests.sh wine

demo: deps
	@scripts/wine-root.sh auto >/dev/null & root=$$!; \
	  $(MAKE) build; built=$$?; wait $$root || exit 1; [ $$built = 0 ] || exit 1; \
	  scripts/demo.sh

# The benches time under the 64-bit Wine of build/wine-root on either road (bench/bench-road.sh).
bench: tests
	@scripts/deps.sh bench
	@scripts/wine-root.sh wow64 >/dev/null
	@scripts/bench.sh

clean:
	rm -rf build/native build/asan build/win32 build/win64

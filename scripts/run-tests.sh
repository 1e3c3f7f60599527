#!/usr/bin/env bash
# Runs every test: the native GoogleTest programs (and again as built with the sanitizers, when
# `make asan` has made build/asan), then the Wine tests of the Windows build that
# scripts/windows-build.sh names (the shipped i686 one where this machine runs 32-bit code) in
# private Wine sessions (one on a 1024x768 screen, one on 800x600 for the tests that need that
# screen). Wine tests run headless even when $DISPLAY is set, so that nothing of the user's
# screen is touched.
set -u
cd "$(dirname "$0")/.."
what=${1:-all}
status=0
if [ "$what" = all ]; then
  ctest --test-dir build/native --output-on-failure -j "$(nproc)" || status=1
  if [ -d build/asan ]; then
    ctest --test-dir build/asan --output-on-failure -j "$(nproc)" || status=1
  fi
fi
windows=$(scripts/windows-build.sh) || exit 1
echo "run-tests: Wine tests of $windows" >&2
if [ -n "$(ctest --test-dir "$windows" -N -L wine 2>/dev/null | grep 'Test *#')" ]; then
  WINE_SESSION_HEADLESS=1 scripts/wine-session.sh --screen 1024x768 \
    ctest --test-dir "$windows" --output-on-failure -L wine -LE screen800 || status=1
  if [ -n "$(ctest --test-dir "$windows" -N -L screen800 | grep 'Test *#')" ]; then
    WINE_SESSION_HEADLESS=1 scripts/wine-session.sh --screen 800x600 \
      ctest --test-dir "$windows" --output-on-failure -L screen800 || status=1
  fi
else
  echo "run-tests: no Wine tests in $windows" >&2
  status=1
fi
exit $status

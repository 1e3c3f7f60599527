#!/usr/bin/env bash
# Runs every test: the native GoogleTest programs (and again as built with the sanitizers, when
# `make asan` has made build/asan), then the Wine tests of the shipped i686 build, build/win32,
# on the road of scripts/wine-road.sh.
#
# The Wine tests share what a prefix holds (the registry, Program Files, the Windows directory),
# so they run in two lanes side by side, each one private Wine session with a prefix of its own
# (build/wineprefix, build/wineprefix-2), the tests of a lane one after the other. The lanes are
# balanced by the times CTest kept from the last run. The tests that need an 800x600 screen run
# in a second session of the lighter lane. Wine tests run headless even when $DISPLAY is set, so
# that nothing of the user's screen is touched, and their scratch in the prefixes' drive_c is
# removed afterwards.
#
#   scripts/run-tests.sh [all|wine]
set -u
cd "$(dirname "$0")/.."
top=$PWD
what=${1:-all}
status=0
if [ "$what" = all ]; then
  ctest --test-dir build/native --output-on-failure -j "$(nproc)" || status=1
  if [ -d build/asan ]; then
    ctest --test-dir build/asan --output-on-failure -j "$(nproc)" || status=1
  fi
fi

windows=$top/build/win32
scripts/wine-road.sh --why | tail -1
road=$(scripts/wine-road.sh) || exit 1
export HV_WINE_ROAD=$road
# Made here, once, before the lanes start, so that two sessions do not both make it.
scripts/wine-root.sh "$([ "$road" = emulated ] && echo emulated || echo wow64)" >/dev/null || exit 1

# Without the fixtures that CTest adds to a selection itself: each lane adds those it needs.
names() { ctest --test-dir "$windows" -N -FA ".*" "$@" 2>/dev/null | sed -n 's/^ *Test *#[0-9]*: *//p'; }
mapfile -t tests < <(names -L wine -LE screen800)
mapfile -t screen800 < <(names -L screen800)
[ ${#tests[@]} -gt 0 ] || { echo "run-tests: no Wine tests in $windows (make tests)" >&2; exit 1; }

# Longest first, each to the lane with less so far; a test without a kept time counts as 60 s.
costs=$windows/Testing/Temporary/CTestCostData.txt
cost() {
  [ -f "$costs" ] || { echo 60000; return; }
  awk -v t="$1" '$1 == t { c = $3 } END { print int((c == "" ? 60 : c) * 1000) }' "$costs"
}
lane1=() lane2=() load1=0 load2=0
while read -r c t; do
  if [ "$load1" -le "$load2" ]; then lane1+=("$t") load1=$((load1 + c)); else lane2+=("$t") load2=$((load2 + c)); fi
done < <(for t in "${tests[@]}"; do echo "$(cost "$t") $t"; done | sort -rn)

regex() { local IFS='|'; echo "^($*)\$"; }
# One lane: its tests in one session on a 1024x768 screen, then those given after "--" in one on
# an 800x600 screen, all with the prefix $1.
run_lane() {
  local prefix=$1 lane=() small=() rc=0
  shift
  while [ $# -gt 0 ] && [ "$1" != -- ]; do lane+=("$1"); shift; done
  [ $# -gt 0 ] && shift && small=("$@")
  export WINEPREFIX=$prefix WINE_SESSION_HEADLESS=1
  if [ ${#lane[@]} -gt 0 ]; then
    scripts/wine-session.sh --screen 1024x768 \
      ctest --test-dir "$windows" --output-on-failure -R "$(regex "${lane[@]}")" || rc=1
  fi
  if [ ${#small[@]} -gt 0 ]; then
    scripts/wine-session.sh --screen 800x600 \
      ctest --test-dir "$windows" --output-on-failure -R "$(regex "${small[@]}")" || rc=1
  fi
  rm -rf "$prefix/drive_c/hvtest"
  return $rc
}

echo "run-tests: Wine tests of $windows, in two lanes (${#lane1[@]} and $((${#lane2[@]} + ${#screen800[@]})) programs)"
log2=$(mktemp "$top/build/run-tests-lane2.XXXXXX")
# Lane 2's output is shown after lane 1's, whole, rather than mixed line by line.
run_lane "$top/build/wineprefix-2" "${lane2[@]}" -- "${screen800[@]}" > "$log2" 2>&1 &
lane2_pid=$!
run_lane "$top/build/wineprefix" "${lane1[@]}" || status=1
wait "$lane2_pid" || status=1
cat "$log2"
rm -f "$log2"
exit $status

# Sourced by the benches that time work under Wine: picks the road and the Windows build they
# run, sets $windows and exports HV_WINE_ROAD, and prints one line that says which. A figure
# from emulation is no speed of the program, so where this machine runs no 32-bit code the
# benches take the native64 road: the x86_64 build of the same sources under a 64-bit Wine 10
# (build/wine-root), which this builds when needed.
bench_top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
HV_WINE_ROAD=${HV_WINE_ROAD:-$("$bench_top/scripts/wine-road.sh")}
case $HV_WINE_ROAD in
  wow64) windows=$bench_top/build/win32 ;;
  emulated | native64)
    HV_WINE_ROAD=native64 windows=$bench_top/build/win64
    make -s -C "$bench_top" win64 >&2 &&
      cmake --build "$windows" -j "${JOBS:-2}" --target wine_tests >&2 || exit 1 ;;
  *) echo "bench: unknown road $HV_WINE_ROAD" >&2; exit 2 ;;
esac
export HV_WINE_ROAD
case $HV_WINE_ROAD in
  wow64) echo "road: wow64, the shipped i686 build under Wine 10's WoW64 mode" ;;
  native64) echo "road: native64, the x86_64 build of the same sources under a 64-bit Wine 10" \
                 "(this kernel runs no 32-bit code, and emulation gives no speed figures)" ;;
esac

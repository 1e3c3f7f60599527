#!/usr/bin/env bash
# Prints the road by which this machine runs the shipped 32-bit Windows programs under Wine 10:
#
#   wow64     the kernel runs 32-bit code: the 64-bit Wine of build/wine-root in WoW64 mode
#   emulated  the kernel runs none (no 32-bit code segment or int 0x80, as in many virtual
#             machines): the i386 Wine of build/wine-root-i386, every instruction emulated by
#             qemu-i386 in user mode
#
# With --why, a second line says which road and why, for the commands' output. HV_WINE_ROAD
# forces a road. The benches have a third, `native64`, chosen by themselves: the x86_64 build
# under the 64-bit Wine of build/wine-root, for speed figures where wow64 cannot be had.
set -u
road=${HV_WINE_ROAD:-}
why="HV_WINE_ROAD=$road"
if [ -z "$road" ]; then
  # A four-instruction i386 program, assembled with binutils, must exit with 42.
  dir=$(mktemp -d) || exit 1
  printf '.globl _start\n_start:\n movl $1, %%eax\n movl $42, %%ebx\n int $0x80\n' > "$dir/p.s"
  as --32 "$dir/p.s" -o "$dir/p.o" 2>/dev/null && ld -m elf_i386 "$dir/p.o" -o "$dir/p" 2>/dev/null &&
    "$dir/p" 2>/dev/null
  status=$?
  rm -rf "$dir"
  if [ "$status" = 42 ]; then
    road=wow64 why="this kernel runs 32-bit code"
  else
    road=emulated why="this kernel runs no 32-bit code"
  fi
fi
echo "$road"
[ "${1:-}" = --why ] || exit 0
case $road in
  wow64) echo "road: wow64 ($why): the shipped i686 build under Wine 10's WoW64 mode" ;;
  emulated) echo "road: emulated ($why): the shipped i686 build under an i386 Wine 10, every instruction emulated by qemu-i386" ;;
  native64) echo "road: native64 ($why): the x86_64 build under a 64-bit Wine 10" ;;
  *) echo "wine-road: unknown road $road (wow64, emulated or native64)" >&2; exit 2 ;;
esac

#!/usr/bin/env bash
# Prints the Windows build that the Wine tests, the demo and the benches run: build/win32, the
# shipped i686 program, wherever this machine runs 32-bit code under the session's Wine; else
# build/win64, the same sources for x86_64, which it then builds. A kernel without IA32
# emulation (no 32-bit code segment, no int 0x80) runs no 32-bit code under any Wine, and says
# so on stderr. HV_WINDOWS_BUILD=win32 or win64 overrides the probe.
#
#   scripts/windows-build.sh        (after make native win32)
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
build=${HV_WINDOWS_BUILD:-}
if [ -z "$build" ]; then
  # Wine's own 32-bit cmd.exe: it starts and exits 0 where 32-bit programs run at all.
  if WINE_SESSION_HEADLESS=1 "$top/scripts/wine-session.sh" \
       bash -c '"$WINE" "C:\\windows\\syswow64\\cmd.exe" /c exit 0' </dev/null >/dev/null 2>&1; then
    build=win32
  else
    build=win64
    echo "windows-build: this machine runs no 32-bit programs under Wine (a kernel without" \
         "IA32 emulation, or a Wine without 32-bit support): running the x86_64 build of the" \
         "same sources" >&2
  fi
fi
if [ "$build" = win64 ]; then
  make -s -C "$top" win64 JOBS="${JOBS:-2}" >&2 || exit 1
fi
echo "$top/build/$build"

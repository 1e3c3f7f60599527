#!/usr/bin/env bash
# Runs one command inside a private Wine session: the project's own WINEPREFIX under build/,
# a wineserver kept alive for the whole command, and, without $DISPLAY (or with
# WINE_SESSION_HEADLESS=1), a private Xvfb screen of the given size. Everything it starts is
# stopped again by pid (Xvfb) or by prefix (wineserver -k), whatever the command's outcome.
#
#   scripts/wine-session.sh [--screen WxH] COMMAND [ARGS...]
#
# Inside COMMAND: WINE (the Wine loader), WINESERVER, WINEPREFIX, DISPLAY and
# WINE_SESSION_SCREEN are set.
#
# Which Wine: the host's own when it runs 32-bit programs (the shipped setup.exe is i686);
# otherwise Wine 10 of the Debian 13 tree build/wine-root (scripts/wine-root.sh makes it once),
# run through chroot. Then the whole session runs in a private mount namespace: /proc, /sys,
# /dev, the X socket directory and this work tree (at its own path, so that every path a test
# names is the same inside) are mounted into the root there, and vanish with the session's
# last process. A kernel without IA32 emulation runs no 32-bit code under any Wine: there the
# host's Wine is used (for the x86_64 build, see scripts/windows-build.sh) and no root is made.
# HV_WINE=host or HV_WINE=root overrides the choice.
set -u
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)

# Wine 9 and later run 32-bit programs in WoW64 when they carry the i386 PE DLLs; older ones
# need their 32-bit loader besides (Debian's wine32, which this project never installs).
host_wine_runs_32bit() {
  local loader=/usr/lib/wine/wine64 major
  [ -x "$loader" ] || return 1
  ls /usr/lib/*/wine/i386-windows/kernel32.dll /usr/lib/wine/i386-windows/kernel32.dll \
    >/dev/null 2>&1 || return 1
  major=$("$loader" --version 2>/dev/null | sed -n 's/^wine-\([0-9]*\).*/\1/p')
  [ "${major:-0}" -ge 9 ] || [ -x /usr/lib/wine/wine ]
}

# Whether the kernel runs 32-bit code at all (WoW64 needs its 32-bit code segment and
# int 0x80): a four-instruction i386 program, assembled with binutils, must exit with 42.
kernel_runs_32bit() {
  local dir status
  dir=$(mktemp -d) || return 1
  printf '.globl _start\n_start:\n movl $1, %%eax\n movl $42, %%ebx\n int $0x80\n' > "$dir/p.s"
  as --32 "$dir/p.s" -o "$dir/p.o" 2>/dev/null && ld -m elf_i386 "$dir/p.o" -o "$dir/p" 2>/dev/null &&
    "$dir/p" 2>/dev/null
  status=$?
  rm -rf "$dir"
  [ "$status" = 42 ]
}

if [ -z "${HV_WINE_SESSION_NS:-}" ]; then
  choice=${HV_WINE:-}
  if [ -z "$choice" ]; then
    if host_wine_runs_32bit || ! kernel_runs_32bit; then choice=host; else choice=root; fi
  fi
  if [ "$choice" = root ]; then
    root=$("$here/wine-root.sh") || exit 1
    HV_WINE_SESSION_NS=1 HV_WINE_ROOT=$root exec unshare --mount --propagation private --fork \
      "$0" "$@"
  fi
  export HV_WINE_ROOT=
fi

screen=1024x768
if [ "${1:-}" = "--screen" ]; then screen=$2; shift 2; fi
[ $# -gt 0 ] || { echo "usage: $0 [--screen WxH] COMMAND [ARGS...]" >&2; exit 2; }

if [ -n "${HV_WINE_ROOT:-}" ]; then
  # Private to this namespace: nothing of it is seen outside, nothing outlives the session.
  r=$HV_WINE_ROOT
  mkdir -p "$r$top" "$r/tmp/.X11-unix"
  mount --bind "$top" "$r$top" &&
    mount -t proc proc "$r/proc" &&
    mount --rbind /sys "$r/sys" &&
    mount --rbind /dev "$r/dev" &&
    mount --bind /tmp/.X11-unix "$r/tmp/.X11-unix" ||
    { echo "wine-session: cannot mount into $r" >&2; exit 1; }
fi
export HV_WINE_ROOT
export WINE=$here/wine-bin/wine
export WINESERVER=$here/wine-bin/wineserver
export WINEPREFIX=${WINEPREFIX:-$top/build/wineprefix}
export WINEARCH=win64
# No Mono or Gecko (there is no network to fetch them), no menu entries on the host.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEDEBUG=${WINEDEBUG:--all}
export WINE_SESSION_SCREEN=$screen

xvfb_pid=
cleanup() {
  "$WINESERVER" -k >/dev/null 2>&1
  "$WINESERVER" -w >/dev/null 2>&1
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if [ -z "${DISPLAY:-}" ] || [ "${WINE_SESSION_HEADLESS:-0}" = 1 ]; then
  # A free display number: no lock file and no socket.
  n=90
  while [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 "${screen}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$n"
  for _ in $(seq 1 100); do
    [ -e /tmp/.X11-unix/X$n ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "wine-session: Xvfb did not start" >&2; exit 1; }
    sleep 0.05
  done
fi

# The prefix is made by the Wine that uses it; another Wine (an upgrade, or the root instead
# of the host's) makes it afresh.
version=$("$WINE" --version 2>/dev/null)
if [ "$(cat "$WINEPREFIX/.hv-ready" 2>/dev/null)" != "$version" ]; then
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  echo "wine-session: creating the Wine prefix $WINEPREFIX ($version, once)" >&2
  "$WINE" wineboot -i >/dev/null 2>&1
  "$WINESERVER" -w
  # Wine draws captions and frames itself: there is no window manager on the virtual screen.
  "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1
  "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  # No cursor clipping for full-screen windows: with no window manager to grant it, Wine 10
  # retries it without end and a full-screen backdrop hangs its own process.
  "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v GrabPointer /t REG_SZ /d N /f >/dev/null 2>&1
  # A crash ends the program at once with its exception code, in both registry views: the
  # automatic debugger is a command that cannot start, so Wine gives up on it at once (winedbg
  # would hang the test; Auto=0 would ask on a box that nobody answers).
  for view in 32 64; do
    key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
    "$WINE" reg add "$key" /v Auto /t REG_SZ /d 1 /f /reg:$view >/dev/null 2>&1
    "$WINE" reg add "$key" /v Debugger /t REG_SZ /d 'hv-no-debugger.exe' /f /reg:$view >/dev/null 2>&1
  done
  "$WINESERVER" -w
  echo "$version" > "$WINEPREFIX/.hv-ready"
fi

"$WINESERVER" -p >/dev/null 2>&1
# Start Wine's own background processes (services, the desktop) now, detached from the
# command's output: started later, they would inherit a test runner's pipes and keep it waiting.
"$WINE" cmd /c exit </dev/null >/dev/null 2>&1
"$WINE" rundll32.exe user32.dll,GetDesktopWindow </dev/null >/dev/null 2>&1
"$@"

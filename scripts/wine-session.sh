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
# Which Wine: the road of scripts/wine-road.sh (or $HV_WINE_ROAD), each a Debian 13 tree under
# build/ that scripts/wine-root.sh makes once, run through chroot. The whole session runs in a
# private mount namespace: /proc, /sys, /dev, the X socket directory and this work tree (at its
# own path, so that every path a test names is the same inside) are mounted into the root there,
# and vanish with the session's last process. On the emulated road the namespace is also a user
# namespace in which the kernel hands every i386 program to the root's qemu-i386
# (scripts/emulated-ns.sh).
set -u
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)

if [ -z "${HV_WINE_SESSION_NS:-}" ]; then
  road=${HV_WINE_ROAD:-$("$here/wine-road.sh")}
  case $road in
    wow64 | native64) root=$("$here/wine-root.sh" wow64) || exit 1
      HV_WINE_SESSION_NS=1 HV_WINE_ROAD=$road HV_WINE_ROOT=$root exec \
        unshare --mount --propagation private --fork "$0" "$@" ;;
    emulated) root=$("$here/wine-root.sh" emulated) || exit 1
      HV_WINE_SESSION_NS=1 HV_WINE_ROAD=$road HV_WINE_ROOT=$root exec \
        "$here/emulated-ns.sh" "$root/usr/bin/qemu-i386" "$0" "$@" ;;
    *) echo "wine-session: unknown road $road" >&2; exit 2 ;;
  esac
fi

screen=1024x768
if [ "${1:-}" = "--screen" ]; then screen=$2; shift 2; fi
[ $# -gt 0 ] || { echo "usage: $0 [--screen WxH] COMMAND [ARGS...]" >&2; exit 2; }

# Private to this namespace: nothing of it is seen outside, nothing outlives the session.
r=$HV_WINE_ROOT
[ -d /tmp/.X11-unix ] || mkdir -m 1777 /tmp/.X11-unix
mkdir -p "$r$top" "$r/tmp/.X11-unix"
mount --bind "$top" "$r$top" &&
  mount --rbind /proc "$r/proc" &&
  mount --rbind /sys "$r/sys" &&
  mount --rbind /dev "$r/dev" &&
  mount --bind /tmp/.X11-unix "$r/tmp/.X11-unix" ||
  { echo "wine-session: cannot mount into $r" >&2; exit 1; }
export HV_WINE_ROOT HV_WINE_ROAD
export WINE=$here/wine-bin/wine
export WINESERVER=$here/wine-bin/wineserver
export WINEPREFIX=${WINEPREFIX:-$top/build/wineprefix}
if [ "$HV_WINE_ROAD" = emulated ]; then export WINEARCH=win32; else export WINEARCH=win64; fi
# A TMPDIR that the root does not hold makes every Wine program die at its start.
unset TMPDIR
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
  # Xvfb picks a free display itself and writes its number: sessions started side by side do
  # not race for one.
  number=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$number" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 200); do
    [ -n "$(cat "$number")" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "wine-session: Xvfb did not start" >&2; exit 1; }
    sleep 0.05
  done
  export DISPLAY=":$(tr -d '\n' < "$number")"
  rm -f "$number"
  [ "$DISPLAY" != : ] || { echo "wine-session: Xvfb gave no display" >&2; exit 1; }
fi

# The prefix is made by the Wine that uses it; another Wine (an upgrade, or another road's)
# makes it afresh.
version="$("$WINE" --version 2>/dev/null) ($WINEARCH)"
if [ "$(cat "$WINEPREFIX/.hv-ready" 2>/dev/null)" != "$version" ]; then
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  echo "wine-session: creating the Wine prefix $WINEPREFIX ($version, once, under a minute)" >&2
  prefix_start=$(date +%s)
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
  echo "wine-session: prefix made in $(( $(date +%s) - prefix_start )) s" >&2
fi

"$WINESERVER" -p >/dev/null 2>&1
# Start Wine's own background processes (services, the desktop) now, detached from the
# command's output: started later, they would inherit a test runner's pipes and keep it waiting.
"$WINE" cmd /c exit </dev/null >/dev/null 2>&1
"$WINE" rundll32.exe user32.dll,GetDesktopWindow </dev/null >/dev/null 2>&1
"$@"

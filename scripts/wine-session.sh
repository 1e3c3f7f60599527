#!/usr/bin/env bash
# Runs one command inside a private Wine session: the project's own WINEPREFIX under build/,
# a wineserver kept alive for the whole command, and, without $DISPLAY (or with
# WINE_SESSION_HEADLESS=1), a private Xvfb screen of the given size. Everything it starts is
# stopped again by pid (Xvfb) or by prefix (wineserver -k), whatever the command's outcome.
#
#   scripts/wine-session.sh [--screen WxH] COMMAND [ARGS...]
#
# Inside COMMAND: WINE (the wine64 loader), WINEPREFIX, DISPLAY and WINE_SESSION_SCREEN are set.
set -u
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
screen=1024x768
if [ "${1:-}" = "--screen" ]; then screen=$2; shift 2; fi
[ $# -gt 0 ] || { echo "usage: $0 [--screen WxH] COMMAND [ARGS...]" >&2; exit 2; }

export WINE=/usr/lib/wine/wine64
export WINESERVER=/usr/lib/wine/wineserver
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

if [ ! -f "$WINEPREFIX/.hv-ready" ]; then
  mkdir -p "$WINEPREFIX"
  echo "wine-session: creating the Wine prefix $WINEPREFIX (once)" >&2
  "$WINE" wineboot -i >/dev/null 2>&1
  "$WINESERVER" -w
  # Wine draws captions and frames itself: there is no window manager on the virtual screen.
  "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1
  "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  "$WINESERVER" -w
  touch "$WINEPREFIX/.hv-ready"
fi

"$WINESERVER" -p >/dev/null 2>&1
# Start Wine's own background processes (services, the desktop) now, detached from the
# command's output: started later, they would inherit a test runner's pipes and keep it waiting.
"$WINE" cmd /c exit </dev/null >/dev/null 2>&1
"$WINE" rundll32.exe user32.dll,GetDesktopWindow </dev/null >/dev/null 2>&1
"$@"

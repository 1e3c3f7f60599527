#!/bin/sh
# Runs Wine's loader or server for scripts/wine-session.sh: the host's own, or, with
# HV_WINE_ROOT set (inside the session's mount namespace), the root's through chroot, in the
# caller's working directory (the work tree is mounted at its own path inside the root).
#
#   scripts/wine-bin/run.sh wine|wineserver [ARGS...]
tool=$1
shift
case $tool in
  wine) program=/usr/lib/wine/wine64 ;;
  wineserver) program=/usr/lib/wine/wineserver ;;
  *) echo "usage: $0 wine|wineserver [ARGS...]" >&2; exit 2 ;;
esac
[ -n "${HV_WINE_ROOT:-}" ] || exec "$program" "$@"
dir=$PWD
[ -d "$HV_WINE_ROOT$dir" ] || dir=/
exec chroot "$HV_WINE_ROOT" /bin/sh -c 'cd "$1" && shift && exec "$@"' sh "$dir" "$program" "$@"

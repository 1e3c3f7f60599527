#!/bin/sh
# Runs Wine's loader or server for scripts/wine-session.sh: the root's (HV_WINE_ROOT, inside the
# session's namespace) through chroot, in the caller's working directory (the work tree is
# mounted at its own path inside the root). The i386 root of the emulated road holds the 32-bit
# loader; the 64-bit one runs 32-bit programs in WoW64 mode.
#
#   scripts/wine-bin/run.sh wine|wineserver [ARGS...]
tool=$1
shift
[ -n "${HV_WINE_ROOT:-}" ] || { echo "$0: not in a scripts/wine-session.sh session" >&2; exit 2; }
case $tool-$HV_WINE_ROAD in
  wine-emulated) program=/usr/lib/wine/wine ;;
  wine-*) program=/usr/lib/wine/wine64 ;;
  wineserver-*) program=/usr/lib/wine/wineserver ;;
  *) echo "usage: $0 wine|wineserver [ARGS...]" >&2; exit 2 ;;
esac
dir=$PWD
[ -d "$HV_WINE_ROOT$dir" ] || dir=/
exec chroot "$HV_WINE_ROOT" /bin/sh -c 'cd "$1" && shift && exec "$@"' sh "$dir" "$program" "$@"

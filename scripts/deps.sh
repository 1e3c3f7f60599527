#!/usr/bin/env bash
# Installs the Debian packages that building, testing and the demo need; skips the ones that are
# there. Never enables a foreign architecture and installs nothing 32-bit: the Windows programs
# are tested with Wine 10 in a Debian 13 tree that debootstrap makes under build/
# (scripts/wine-root.sh), or with the host's Wine where it runs 32-bit programs.
set -eu
need=(cmake g++ make googletest libgtest-dev libbenchmark-dev
      g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-posix
      wine64 debootstrap xvfb imagemagick xdotool x11-utils lhasa jlha-utils libjlha-java default-jre-headless
      mtools
      python3)
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# A JRE may already be there under another package name.
if command -v java >/dev/null 2>&1; then
  missing=("${missing[@]/default-jre-headless}")
fi
missing=($(printf '%s\n' "${missing[@]}" | sed '/^$/d'))
[ ${#missing[@]} -eq 0 ] && exit 0
echo "deps: installing ${missing[*]}" >&2
if [ "$(id -u)" != 0 ]; then echo "deps: run as root, or install: ${missing[*]}" >&2; exit 1; fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq >/dev/null
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

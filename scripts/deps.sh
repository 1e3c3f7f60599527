#!/usr/bin/env bash
# Installs the Debian packages that building, testing and the demo need; skips the ones that are
# there. Never enables a foreign architecture and installs nothing 32-bit: the Windows programs
# are tested with Wine 10 in a Debian 13 tree that debootstrap makes under build/
# (scripts/wine-root.sh). With the argument "bench", also what only the benches use: NSIS, the
# peer installer they time ours against (its stubs are data for Windows, built for the host
# package), and hyperfine.
set -eu
need=(cmake g++ make googletest libgtest-dev libbenchmark-dev
      g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
      debootstrap xvfb imagemagick xdotool x11-utils lhasa jlha-utils libjlha-java default-jre-headless
      mtools dosfstools osslsigncode openssl
      python3)
if [ "${1:-}" = bench ]; then need+=(nsis hyperfine); fi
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
# Another apt run (an unattended upgrade, a second terminal) may hold dpkg's lock: wait for it
# rather than fail, and say so.
lock=/var/lib/dpkg/lock-frontend
if lslocks -n -o PATH 2>/dev/null | grep -qx "$lock"; then
  echo "deps: waiting for another apt or dpkg run to release $lock" >&2
fi
wait_lock=(-o DPkg::Lock::Timeout=1800)
apt-get "${wait_lock[@]}" update -qq >/dev/null
apt-get "${wait_lock[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

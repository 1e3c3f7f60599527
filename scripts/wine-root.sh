#!/usr/bin/env bash
# Makes build/wine-root once: a minimal Debian 13 (trixie) tree holding Wine 10, whose WoW64 mode
# runs the shipped 32-bit setup.exe on a 64-bit-only system and draws its windows correctly.
# Nothing is installed on the host and dpkg's architectures stay as they are: the root comes from
# debootstrap, and the 32-bit Windows DLLs are unpacked from libwine:i386 into the root's Wine
# with dpkg-deb, fetched through a throwaway apt configuration.
#
#   scripts/wine-root.sh          make the root unless it is there (prints its path)
#
# The mirror is the one this machine's apt already uses. The root is built under a temporary
# name and renamed when complete, so an interrupted run leaves nothing that looks usable.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
root=$top/build/wine-root
if [ -f "$root/.hv-ready" ]; then echo "$root"; exit 0; fi
[ "$(id -u)" = 0 ] || { echo "wine-root: making $root needs root (debootstrap, chroot)" >&2; exit 1; }
command -v debootstrap >/dev/null || { echo "wine-root: debootstrap is missing (scripts/deps.sh)" >&2; exit 1; }

# The first Debian archive URI of this machine's apt sources (deb822 or one-line format),
# leaving out the security archive.
mirror_of_host() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk '/^URIs:/ { for (i = 2; i <= NF; i++) print $i }' "$f"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\?\([^[:space:]]\+\).*/\2/p' "$f"
  done
}
mirror=$(mirror_of_host | grep -v -- '-security' | grep -E '^https?://' | head -1)
[ -n "$mirror" ] || { echo "wine-root: no Debian mirror found in /etc/apt/sources*" >&2; exit 1; }
keyring=/usr/share/keyrings/debian-archive-keyring.gpg

echo "wine-root: making $root from $mirror (once, several minutes)" >&2
start=$(date +%s)
partial=$root.partial
work=$(mktemp -d "$top/build/wine-root-work.XXXXXX")
trap 'rm -rf "$work" "$partial"' EXIT
rm -rf "$partial"

# debootstrap mounts /proc and /sys in the tree while it works: a private mount namespace makes
# sure none of that outlives it, even when it fails half-way.
unshare --mount --fork debootstrap --variant=minbase --include=wine64,libwine \
  --keyring="$keyring" trixie "$partial" "$mirror" > "$work/debootstrap.log" 2>&1 ||
  { tail -20 "$work/debootstrap.log" >&2; echo "wine-root: debootstrap failed" >&2; exit 1; }

# The 32-bit PE DLLs: libwine:i386 of the same release, downloaded with apt lists, cache and
# sources of its own (the host's apt state is not read or written).
mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/deb" "$work/etc/preferences.d" \
  "$work/etc/sources.list.d"
echo "deb [signed-by=$keyring] $mirror trixie main" > "$work/etc/sources.list"
apt_tmp=(-o Dir::Etc::SourceList="$work/etc/sources.list" -o Dir::Etc::SourceParts="$work/etc/sources.list.d"
         -o Dir::Etc::Preferences="$work/etc/preferences" -o Dir::Etc::PreferencesParts="$work/etc/preferences.d"
         -o Dir::State::Lists="$work/lists" -o Dir::Cache="$work/cache" -o Dir::State::status=/dev/null
         -o APT::Architectures::=amd64 -o APT::Architectures::=i386 -o Debug::NoLocking=1)
apt-get "${apt_tmp[@]}" -qq update > "$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; echo "wine-root: apt-get update (temporary lists) failed" >&2; exit 1; }
version=$(chroot "$partial" dpkg-query -W -f='${Version}' libwine)
(cd "$work/deb" && apt-get "${apt_tmp[@]}" -qq download "libwine:i386=$version") > "$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; echo "wine-root: apt-get download libwine:i386 failed" >&2; exit 1; }
dpkg-deb -x "$work"/deb/libwine_*_i386.deb "$work/i386"
dest=$partial/usr/lib/x86_64-linux-gnu/wine/i386-windows
mkdir -p "$dest"
cp -a "$work/i386/usr/lib/i386-linux-gnu/wine/i386-windows/." "$dest/"

# Trim what a test run never reads: downloaded packages, documentation.
rm -rf "$partial"/var/cache/apt/archives/*.deb "$partial"/var/cache/apt/*.bin "$partial"/var/lib/apt/lists/*_* \
  "$partial"/usr/share/doc/* "$partial"/usr/share/man/*
echo "wine $version, root made in $(( $(date +%s) - start )) s" > "$partial/.hv-ready"
mv "$partial" "$root"
echo "wine-root: $(cat "$root/.hv-ready"), $(du -sh "$root" | cut -f1)" >&2
echo "$root"

#!/usr/bin/env bash
# Makes the Debian 13 (trixie) tree that holds the Wine 10 of a road (scripts/wine-road.sh), once:
#
#   scripts/wine-root.sh wow64      build/wine-root: a 64-bit Wine whose WoW64 mode runs the
#                                   shipped 32-bit programs, with the 32-bit PE DLLs of
#                                   libwine:i386 unpacked into it
#   scripts/wine-root.sh auto       the one of this machine's road
#   scripts/wine-root.sh emulated   build/wine-root-i386: an i386 tree with wine32, and
#                                   qemu-i386 10.0 (from qemu-user) to run its every program on
#                                   a kernel that runs no 32-bit code
#
# Prints the root's path. Nothing is installed on the host and dpkg's architectures stay as
# they are: the trees come from debootstrap, single packages through a throwaway apt
# configuration below build/. The mirror is the one this machine's apt already uses. A root is
# built under a temporary name and renamed when complete, so an interrupted run leaves nothing
# that looks usable.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
road=${1:-wow64}
# auto: the tree that this machine's road of scripts/wine-road.sh runs the shipped programs with.
if [ "$road" = auto ]; then
  road=$("$here/wine-road.sh") || exit 1
  [ "$road" = emulated ] || road=wow64
fi
case $road in
  wow64) root=$top/build/wine-root minutes=9 ;;
  emulated) root=$top/build/wine-root-i386 minutes=6 ;;
  *) echo "usage: $0 wow64|emulated|auto" >&2; exit 2 ;;
esac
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

echo "wine-root: making $root from $mirror (once, about $minutes minutes)" >&2
start=$(date +%s)
partial=$root.partial
mkdir -p "$top/build"
work=$(mktemp -d "$top/build/wine-root-work.XXXXXX")
trap 'rm -rf "$work" "$partial"' EXIT
rm -rf "$partial"

fail() { [ -f "$1" ] && tail -20 "$1" >&2; echo "wine-root: $2" >&2; exit 1; }

# Downloads single packages of trixie into $work/deb with apt lists, cache and sources of its
# own (the host's apt state is not read or written).
apt_tmp=(-o Dir::Etc::SourceList="$work/etc/sources.list" -o Dir::Etc::SourceParts="$work/etc/sources.list.d"
         -o Dir::Etc::Preferences="$work/etc/preferences" -o Dir::Etc::PreferencesParts="$work/etc/preferences.d"
         -o Dir::State::Lists="$work/lists" -o Dir::Cache="$work/cache" -o Dir::State::status=/dev/null
         -o APT::Architectures::=amd64 -o APT::Architectures::=i386 -o Debug::NoLocking=1)
download() {
  if [ ! -d "$work/lists" ]; then
    mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/deb" \
      "$work/etc/preferences.d" "$work/etc/sources.list.d"
    echo "deb [signed-by=$keyring] $mirror trixie main" > "$work/etc/sources.list"
    apt-get "${apt_tmp[@]}" -qq update > "$work/apt.log" 2>&1 ||
      fail "$work/apt.log" "apt-get update (temporary lists) failed"
  fi
  (cd "$work/deb" && apt-get "${apt_tmp[@]}" -qq download "$@") > "$work/apt.log" 2>&1 ||
    fail "$work/apt.log" "apt-get download $* failed"
}

# What Wine draws windows with besides itself: Marlett and its other fonts (fonts-wine; without
# it every caption button shows a letter), and the X client libraries it loads by name.
x_libraries=libxrender1,libxcursor1,libxi6,libxrandr2,libxinerama1,libxcomposite1,libxfixes3,libxxf86vm1

if [ "$road" = wow64 ]; then
  # debootstrap mounts /proc and /sys in the tree while it works: a private mount namespace
  # makes sure none of that outlives it, even when it fails half-way.
  unshare --mount --fork debootstrap --variant=minbase --include=wine64,libwine,fonts-wine \
    --keyring="$keyring" trixie "$partial" "$mirror" > "$work/debootstrap.log" 2>&1 ||
    fail "$work/debootstrap.log" "debootstrap failed"
  # The 32-bit PE DLLs: libwine:i386 of the same release.
  version=$(chroot "$partial" dpkg-query -W -f='${Version}' libwine)
  download "libwine:i386=$version"
  dpkg-deb -x "$work"/deb/libwine_*_i386.deb "$work/i386"
  dest=$partial/usr/lib/x86_64-linux-gnu/wine/i386-windows
  mkdir -p "$dest"
  cp -a "$work/i386/usr/lib/i386-linux-gnu/wine/i386-windows/." "$dest/"
else
  # The first stage only unpacks; the second runs the tree's own i386 programs, through qemu.
  debootstrap --foreign --arch=i386 --variant=minbase \
    --include=wine,wine32,wine32-preloader,libwine,fonts-wine,$x_libraries \
    --keyring="$keyring" trixie "$partial" "$mirror" > "$work/debootstrap.log" 2>&1 ||
    fail "$work/debootstrap.log" "debootstrap (first stage) failed"
  # qemu-i386 of trixie's qemu-user is static: only that one file is taken.
  download qemu-user:amd64
  dpkg-deb --fsys-tarfile "$work"/deb/qemu-user_*_amd64.deb | tar -x -C "$partial" ./usr/bin/qemu-i386 ||
    fail /dev/null "no usr/bin/qemu-i386 in qemu-user"
  # In a user namespace mknod is refused: container=lxc makes debootstrap use the bound /dev.
  "$here/emulated-ns.sh" "$partial/usr/bin/qemu-i386" sh -c '
    mount --rbind /dev "$1/dev" && mount --rbind /proc "$1/proc" && mount --rbind /sys "$1/sys" &&
    container=lxc chroot "$1" /debootstrap/debootstrap --second-stage' sh "$partial" \
    > "$work/debootstrap.log" 2>&1 || fail "$work/debootstrap.log" "debootstrap (second stage) failed"
  version=$(awk '/^Package: libwine$/ { p = 1 } p && /^Version:/ { print $2; exit }' \
            "$partial/var/lib/dpkg/status")
fi

# Trim what a test run never reads: downloaded packages, documentation.
rm -rf "$partial"/var/cache/apt/archives/*.deb "$partial"/var/cache/apt/*.bin "$partial"/var/lib/apt/lists/*_* \
  "$partial"/usr/share/doc/* "$partial"/usr/share/man/*
echo "wine $version ($road), root made in $(( $(date +%s) - start )) s" > "$partial/.hv-ready"
mv "$partial" "$root"
echo "wine-root: $(cat "$root/.hv-ready"), $(du -sh "$root" | cut -f1)" >&2
echo "$root"

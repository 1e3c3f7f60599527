#!/usr/bin/env bash
# Packs the built sample product into a disk set with the native mksetup: OUT/disk1 (setup.exe
# with the product's file list appended, and volume Pelworth.001), OUT/disk2, OUT/disk3.
#
#   scripts/pack-sample.sh [--arch win64|win32] [--setup SETUP.EXE] [--out DIR]
#
# Defaults: the shipped win32 product and setup.exe, out build/demo/disks.
# The file order is sample/product.lst's: the main program first.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
arch=win32
setup=
out=$top/build/demo/disks
while [ $# -gt 0 ]; do
  case $1 in
    --arch) arch=$2; shift 2 ;;
    --setup) setup=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) echo "usage: $0 [--arch win64|win32] [--setup SETUP.EXE] [--out DIR]" >&2; exit 2 ;;
  esac
done
setup=${setup:-$top/build/$arch/setup.exe}
product=$top/build/$arch/sample/product
mksetup=$top/build/native/tools/mksetup/mksetup

for need in "$setup" "$mksetup"; do
  [ -f "$need" ] || { echo "pack-sample: $need is missing; run make build first" >&2; exit 1; }
done
mapfile -t names < <(grep -v '^#' "$top/sample/product.lst" | sed 's/\r$//; /^$/d')
for name in "${names[@]}"; do
  [ -f "$product/$name" ] || { echo "pack-sample: $product/$name is missing; run make build first" >&2; exit 1; }
done

# mksetup refuses a folder that already holds a disk set: this folder is ours to renew.
rm -rf "$out"
mkdir -p "$out"
files=()
for name in "${names[@]:1}"; do files+=("$product/$name"); done
"$mksetup" pack --setup "$setup" --main "$product/${names[0]}" --out "$out" --disks 3 \
  "${files[@]}" >/dev/null
check=$("$mksetup" verify "$out" 2>&1) || { echo "$check" >&2; echo "pack-sample: the disk set does not verify" >&2; exit 1; }
echo "pack-sample: $(du -sb "$out"/disk1 "$out"/disk2 "$out"/disk3 | awk '{printf "%s%s %d bytes", sep, $2, $1; sep=", "}')"

#!/usr/bin/env bash
# Packs the built sample product into a disk set with the native mksetup: OUT/disk1 (setup.exe
# with the product's file list appended, and volume Pelworth.001), OUT/disk2, OUT/disk3.
#
#   scripts/pack-sample.sh [--arch win64|win32 | --build DIR] [--setup SETUP.EXE] [--out DIR]
#                          [--images] [--sign PFX [--sign-password P]]
#
# Defaults: the shipped win32 product and setup.exe, out build/demo/disks. --build names the
# Windows build folder (its setup.exe and sample/product) where it is not build/ARCH.
# With --images the disks are also written as floppy images, OUT/disk1.img ..., and read back
# out of them with mtools into OUT-from-images/disk1 ...; every file read back must equal its
# original byte for byte, and nothing else may be on an image.
# With --sign disk 1's setup program is signed by osslsigncode (mksetup pack --sign).
# The file order is sample/product.lst's: the main program first.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build/win32
setup=
out=$top/build/demo/disks
images=
sign=()
usage="usage: $0 [--arch win64|win32 | --build DIR] [--setup SETUP.EXE] [--out DIR] [--images]
       [--sign PFX [--sign-password P]]"
while [ $# -gt 0 ]; do
  case $1 in
    --arch) build=$top/build/$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --setup) setup=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --images) images=--images; shift ;;
    --sign|--sign-password) sign+=("$1" "$2"); shift 2 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
setup=${setup:-$build/setup.exe}
product=$build/sample/product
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
  $images ${sign[@]+"${sign[@]}"} "${files[@]}" >/dev/null
check=$("$mksetup" verify "$out" 2>&1) || { echo "$check" >&2; echo "pack-sample: the disk set does not verify" >&2; exit 1; }
echo "pack-sample: $(du -sb "$out"/disk1 "$out"/disk2 "$out"/disk3 | awk '{printf "%s%s %d bytes", sep, $2, $1; sep=", "}')"
[ -n "$images" ] || exit 0

# The disks as a user of the images gets them: each image's files copied out with mtools.
command -v mcopy >/dev/null || { echo "pack-sample: mcopy is missing; run scripts/deps.sh" >&2; exit 1; }
back=$out-from-images
rm -rf "$back"
for k in 1 2 3; do
  mkdir -p "$back/disk$k"
  mcopy -n -i "$out/disk$k.img" '::*' "$back/disk$k/" ||
    { echo "pack-sample: mtools cannot read $out/disk$k.img" >&2; exit 1; }
  # Byte for byte, and the same names both ways: a file missing from the image or one too many.
  for file in "$out/disk$k"/* "$back/disk$k"/*; do
    name=${file##*/}
    cmp "$out/disk$k/$name" "$back/disk$k/$name" ||
      { echo "pack-sample: disk$k/$name read back out of $out/disk$k.img differs" >&2; exit 1; }
  done
done
echo "pack-sample: disks read back out of their images into $back"

#!/usr/bin/env bash
# Packs a built sample product into a disk set with the native mksetup, through its product
# file: OUT/disk1 (setup.exe with the product's values and file list appended, and volume 1),
# OUT/disk2, ...
#
#   scripts/pack-sample.sh [--arch win64|win32 | --build DIR] [--setup SETUP.EXE]
#                          [--sample marrowgate|brightwater] [--out DIR] [--images]
#                          [--sign PFX [--sign-password-file F]]
#
# Defaults: the shipped win32 build's setup.exe and Marrowgate
# (sample/marrowgate/marrowgate.ini, three disks) into build/demo/disks; Brightwater
# (sample/brightwater/brightwater.ini, two disks, in German) goes into
# BUILD/sample/brightwater-disks. --build names the Windows build folder (its
# setup.exe and sample/) where it is not build/ARCH. Both samples are packed from the same
# setup.exe. With --images the disks are also written as floppy images, OUT/disk1.img ...,
# and read back out of them with mtools into OUT-from-images/disk1 ...; every file read back
# must equal its original byte for byte, and nothing else may be on an image.
# With --sign disk 1's setup program is signed by osslsigncode (mksetup pack --sign); the
# certificate's password comes from --sign-password-file, or from MKSETUP_SIGN_PASSWORD.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build/win32
setup=
sample=marrowgate
out=
images=
sign=()
usage="usage: $0 [--arch win64|win32 | --build DIR] [--setup SETUP.EXE] [--sample marrowgate|brightwater]
       [--out DIR] [--images] [--sign PFX [--sign-password-file F]]"
while [ $# -gt 0 ]; do
  case $1 in
    --arch) build=$top/build/$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --setup) setup=$2; shift 2 ;;
    --sample) sample=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --images) images=--images; shift ;;
    --sign|--sign-password-file|--sign-password) sign+=("$1" "$2"); shift 2 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
setup=${setup:-$build/setup.exe}
case $sample in
  marrowgate) product=$build/sample/product/marrowgate.ini; out=${out:-$top/build/demo/disks} ;;
  brightwater) product=$build/sample/brightwater/brightwater.ini; out=${out:-$build/sample/brightwater-disks} ;;
  *) echo "$usage" >&2; exit 2 ;;
esac
mksetup=$top/build/native/tools/mksetup/mksetup

for need in "$setup" "$mksetup" "$product"; do
  [ -f "$need" ] || { echo "pack-sample: $need is missing; run make build first" >&2; exit 1; }
done

# mksetup refuses a folder that already holds a disk set: this folder is ours to renew.
rm -rf "$out"
mkdir -p "$out"
"$mksetup" pack --setup "$setup" --product "$product" --out "$out" $images ${sign[@]+"${sign[@]}"} \
  >/dev/null
check=$("$mksetup" verify "$out" 2>&1) || { echo "$check" >&2; echo "pack-sample: the disk set does not verify" >&2; exit 1; }
disks=("$out"/disk[1-4])
echo "pack-sample: $(du -sb "${disks[@]}" | awk '{printf "%s%s %d bytes", sep, $2, $1; sep=", "}')"
[ -n "$images" ] || exit 0

# The disks as a user of the images gets them: each image's files copied out with mtools.
command -v mcopy >/dev/null || { echo "pack-sample: mcopy is missing; run scripts/deps.sh" >&2; exit 1; }
back=$out-from-images
rm -rf "$back"
for disk in "${disks[@]}"; do
  k=${disk##*/disk}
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

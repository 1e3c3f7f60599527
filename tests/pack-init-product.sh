#!/usr/bin/env bash
# A product started as a new vendor starts one: `mksetup init OUT/my` writes the product file
# and what it names, and `mksetup pack --product OUT/my/product.ini --out OUT/disks` packs it
# as it stands, from the setup program that the build puts beside mksetup.
#
#   tests/pack-init-product.sh OUT
set -eu
[ $# -eq 1 ] || { echo "usage: $0 OUT" >&2; exit 2; }
top=$(cd "$(dirname "$0")/.." && pwd)
out=$1
mksetup=$top/build/native/tools/mksetup/mksetup
rm -rf "$out"
mkdir -p "$out"
"$mksetup" init "$out/my"
"$mksetup" pack --product "$out/my/product.ini" --out "$out/disks"

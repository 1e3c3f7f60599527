#!/usr/bin/env bash
# The sample's disks with disk 1's setup program signed: a certificate made for the test
# (tests/make-test-certificate.sh) in OUT/certificate, the disks packed with it by
# scripts/pack-sample.sh --sign into OUT/disks, and mksetup verify's word that the program is
# signed.
#
#   tests/pack-signed-sample.sh BUILD OUT    (BUILD: the Windows build folder, e.g. build/win32)
set -eu
[ $# -eq 2 ] || { echo "usage: $0 BUILD OUT" >&2; exit 2; }
top=$(cd "$(dirname "$0")/.." && pwd)
build=$1 out=$2
rm -rf "$out/certificate"
"$top/tests/make-test-certificate.sh" "$out/certificate" test
# The password from the environment, as a build server gives it: not on a command line.
MKSETUP_SIGN_PASSWORD=test "$top/scripts/pack-sample.sh" --build "$build" --out "$out/disks" \
  --sign "$out/certificate/test.pfx"
said=$("$top/build/native/tools/mksetup/mksetup" verify "$out/disks" 2>&1)
case $said in
  *"setup.exe is signed"*) echo "pack-signed-sample: $out/disks/disk1/setup.exe is signed" ;;
  *) echo "$said" >&2
     echo "pack-signed-sample: disk 1's setup program is not signed" >&2
     exit 1 ;;
esac

#!/usr/bin/env bash
# Times the two work stages under Wine against the native `mksetup verify` of the same disks.
# A product of about 5 MB is packed in three volumes; the copy stage and the unpack stage run as
# real dialogs (headless) in the Wine test program, which doubles as the installer
# (--run-stage). Prints the wall time of each stage, the native verify time and the ratios, and
# the copy stage's time once more from a setup program without the volume sums: the cost of
# checking each volume's CRC-32 as it is copied.
# Target: copy + unpack within 3x the native verify. The stages drain the message queue once per
# 2048-byte block, so the figure depends on the Wine: the session's (Wine 10, see
# scripts/wine-session.sh) runs an empty PeekMessage in about a microsecond.
#
#   bench/stages-bench.sh        (after `make tests`; the road and build of bench/bench-road.sh)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
mksetup=$top/build/native/tools/mksetup/mksetup
. "$top/bench/bench-road.sh"
program=$windows/tests/copy_stage_test.exe
for f in "$mksetup" "$program"; do
  [ -x "$f" ] || [ -f "$f" ] || { echo "missing $f: run make build" >&2; exit 1; }
done
echo "stages of $program"

# Below the work tree: a Wine in build/wine-root sees no other host path.
mkdir -p "$top/build/tmp"
work=$(mktemp -d "$top/build/tmp/stages-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/product" "$work/dest" "$work/win"

# About 5 MB: a main program and a few files, half text-like (compresses), half noisy.
"$top/bench/five-mb-product.py" "$work/product"
others=()
for f in "$work"/product/*; do [ "$(basename "$f")" = Pelworth.Exe ] || others+=("$f"); done
"$mksetup" pack --setup "$program" --main "$work/product/Pelworth.Exe" --out "$work/disks" \
  --disks 3 "${others[@]}" >/dev/null 2>&1
# Every volume beside the program, as on one large medium: no disk prompts.
cp "$work/disks/disk2/Pelworth.002" "$work/disks/disk3/Pelworth.003" "$work/disks/disk1/"
unpacked=$(du -cb "$work"/product/* | tail -1 | cut -f1)
archive=$(du -cb "$work"/disks/disk1/Pelworth.00? | tail -1 | cut -f1)

# Native verify: best of three.
verify=999
for _ in 1 2 3; do
  t0=$(date +%s.%N)
  "$mksetup" verify "$work/disks" >/dev/null 2>&1
  t1=$(date +%s.%N)
  verify=$(python3 -c "print(min($verify, $t1 - $t0))")
done

winpath() { echo "Z:$1" | tr / '\\'; }

# The same disks once more with a setup program packed without the volume sums: its copy stage
# copies without checking, so the pair of runs gives the check's cost.
mkdir -p "$work/plain"
cp "$work"/disks/disk1/* "$work/plain/"
python3 - "$work/plain/copy_stage_test.exe" <<'PY'
import struct, sys, zlib
path = sys.argv[1]
b = bytearray(open(path, 'rb').read())
# The sum block at the end (src/media/trailer_pure.h) counts the parts; it is made anew for
# the parts without the sums.
assert b[-8:] == b'HvTail\x1a\x00', 'no sum block at the end'
front, sums, listed = struct.unpack_from('<IHH', b, len(b) - 24)
assert sums > 0, 'no volume sums before the file list'
start = len(b) - 24 - front - sums - listed
parts = b[start:start + front] + b[start + front + sums:len(b) - 24]
head = struct.pack('<IHH', front, 0, listed)
head += struct.pack('<I', zlib.crc32(bytes(parts) + head))
b[start:] = parts + head + struct.pack('<I', zlib.crc32(head)) + b'HvTail\x1a\x00'
open(path, 'wb').write(b)
PY

# Runs both stages from the folder $1 (setup program and volumes); prints "copy unpack" seconds.
run_stages() {
  local exe
  exe=$(winpath "$1/copy_stage_test.exe")
  rm -rf "$work/dest" "$work/win" "$work/result.txt"
  mkdir -p "$work/dest" "$work/win"
  WINEPREFIX=${WINEPREFIX:-$top/build/wineprefix-bench} WINE_SESSION_HEADLESS=1 \
    "$top/scripts/wine-session.sh" --screen 1024x768 \
    bash -c "\"\$WINE\" '$exe' --run-stage both 3 '$(winpath "$work/dest")' '$(winpath "$work/win")' '$(winpath "$work/result.txt")'" \
    >/dev/null 2>&1
  tr -d '\r' < "$work/result.txt" > "$work/result"
  get() { sed -n "s/^$1=//p" "$work/result"; }
  [ "$(get copy)" = 1 ] && [ "$(get unpack)" = 1 ] || { echo "the stages failed:" >&2; cat "$work/result" >&2; exit 1; }
  for f in "$work"/product/*; do
    name=$(basename "$f")
    cmp -s "$f" "$work/dest/$name" || { echo "$name differs after the install" >&2; exit 1; }
  done
  echo "$(get copy_seconds) $(get unpack_seconds)"
}

# Alternating, checked and unchecked, three times each: the best of each is compared.
checked=() unchecked=()
for _ in 1 2 3; do
  checked+=("$(run_stages "$work/disks/disk1")")
  unchecked+=("$(run_stages "$work/plain")")
done

python3 - "$verify" "$unpacked" "$archive" "${checked[*]}" "${unchecked[*]}" <<'PY'
import sys
verify = float(sys.argv[1])
unpacked, archive = int(sys.argv[2]), int(sys.argv[3])
def best(runs):
    v = [float(x) for x in runs.split()]
    return min(v[0::2]), min(v[1::2])
copy, unpack = best(sys.argv[4])
plain_copy, _ = best(sys.argv[5])
print(f"product {unpacked} bytes, archive {archive} bytes in 3 volumes")
print(f"native mksetup verify      {verify:8.3f} s")
print(f"copy stage   (Wine)        {copy:8.3f} s   {copy / verify:6.2f} x verify")
print(f"unpack stage (Wine)        {unpack:8.3f} s   {unpack / verify:6.2f} x verify")
total = copy + unpack
print(f"both stages                {total:8.3f} s   {total / verify:6.2f} x verify "
      f"(target 3.00 x: {'met' if total <= 3 * verify else 'NOT met'})")
print(f"copy stage without sums    {plain_copy:8.3f} s   the volume check costs "
      f"{copy - plain_copy:+.3f} s (best of 3 each, alternating)")
runs = lambda r: " ".join(r.split()[0::2])
print(f"  copy runs with sums: {runs(sys.argv[4])} s; without: {runs(sys.argv[5])} s")
PY

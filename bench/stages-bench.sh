#!/usr/bin/env bash
# Times the two work stages under Wine against the native `mksetup verify` of the same disks.
# A product of about 5 MB is packed in three volumes; the copy stage and the unpack stage run as
# real dialogs (headless) in the Wine test program, which doubles as the installer
# (--run-stage). Prints the wall time of each stage, the native verify time and the ratios.
# Target: copy + unpack within 3x the native verify. The stages drain the message queue once per
# 2048-byte block, so the figure depends on the Wine: the session's (Wine 10, see
# scripts/wine-session.sh) runs an empty PeekMessage in about a microsecond.
#
#   bench/stages-bench.sh        (after `make build`; the program of scripts/windows-build.sh's
#                                build, the shipped i686 one where 32-bit programs run)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
mksetup=$top/build/native/tools/mksetup/mksetup
windows=$("$top/scripts/windows-build.sh")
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
exe=$(winpath "$work/disks/disk1/copy_stage_test.exe")
WINEPREFIX=${WINEPREFIX:-$top/build/wineprefix-bench} WINE_SESSION_HEADLESS=1 \
  "$top/scripts/wine-session.sh" --screen 1024x768 \
  bash -c "\"\$WINE\" '$exe' --run-stage both 3 '$(winpath "$work/dest")' '$(winpath "$work/win")' '$(winpath "$work/result.txt")'" \
  >/dev/null 2>&1
tr -d '\r' < "$work/result.txt" > "$work/result"
get() { sed -n "s/^$1=//p" "$work/result"; }
[ "$(get copy)" = 1 ] && [ "$(get unpack)" = 1 ] || { echo "the stages failed:"; cat "$work/result"; exit 1; }
for f in "$work"/product/*; do
  name=$(basename "$f")
  cmp -s "$f" "$work/dest/$name" || { echo "$name differs after the install" >&2; exit 1; }
done

python3 - "$(get copy_seconds)" "$(get unpack_seconds)" "$verify" "$unpacked" "$archive" <<'PY'
import sys
copy, unpack, verify = (float(x) for x in sys.argv[1:4])
unpacked, archive = int(sys.argv[4]), int(sys.argv[5])
print(f"product {unpacked} bytes, archive {archive} bytes in 3 volumes")
print(f"native mksetup verify      {verify:8.3f} s")
print(f"copy stage   (Wine)        {copy:8.3f} s   {copy / verify:6.2f} x verify")
print(f"unpack stage (Wine)        {unpack:8.3f} s   {unpack / verify:6.2f} x verify")
total = copy + unpack
print(f"both stages                {total:8.3f} s   {total / verify:6.2f} x verify "
      f"(target 3.00 x: {'met' if total <= 3 * verify else 'NOT met'})")
PY

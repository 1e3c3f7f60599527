#!/usr/bin/env bash
# Times the whole road of one installation under Wine, headless: setup.exe started from a drive
# folder holding disk 1, every dialog answered at once, disks 2 and 3 "inserted" at their
# prompts, No to the final question. Two products: the sample product Marrowgate and a product
# of about 5 MB, each packed by the native mksetup into three disks. Prints, per product, the
# wall time from the start to the final question and the time of each stage (from its dialog's
# appearance to its going; the question dialogs' times are the timer's own reaction, the copy's
# include the two disk changes).
#
#   bench/road-bench.sh        (after `make tests`; the road and build of bench/bench-road.sh;
#                              prefix build/wineprefix-roadbench)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
mksetup=$top/build/native/tools/mksetup/mksetup
. "$top/bench/bench-road.sh"
setup=$windows/setup.exe
timer=$windows/tests/acceptance_road_test.exe
for f in "$mksetup" "$setup" "$timer" "$windows/sample/product/Pelworth.Exe"; do
  [ -f "$f" ] || { echo "missing $f: run make build" >&2; exit 1; }
done
echo "road of $setup"

# Below the work tree: a Wine in build/wine-root sees no other host path.
mkdir -p "$top/build/tmp"
work=$(mktemp -d "$top/build/tmp/road-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The sample product, in the order of its list (main program first).
"$top/scripts/pack-sample.sh" --arch "$(basename "$windows")" --out "$work/sample/disks" >/dev/null 2>&1
cp -r "$windows/sample/product" "$work/sample/product"

# About 5 MB, the same product as the stages bench times.
mkdir -p "$work/five/product"
"$top/bench/five-mb-product.py" "$work/five/product"
others=()
for f in "$work"/five/product/*; do [ "$(basename "$f")" = Pelworth.Exe ] || others+=("$f"); done
"$mksetup" pack --setup "$setup" --main "$work/five/product/Pelworth.Exe" --out "$work/five/disks" \
  --disks 3 "${others[@]}" >/dev/null 2>&1

winpath() { echo "Z:$1" | tr / '\\'; }
run_road() {  # product folder name; leaves the timer's lines in $work/$1/times
  local p=$work/$1
  # The Destination dialog types in capitals; an existing folder is found whatever its case.
  mkdir -p "$p/drive" "$p/dest"
  cp "$p/disks/disk1"/* "$p/drive/"
  WINEPREFIX=${WINEPREFIX:-$top/build/wineprefix-roadbench} WINE_SESSION_HEADLESS=1 \
    "$top/scripts/wine-session.sh" --screen 1024x768 \
    bash -c "\"\$WINE\" '$(winpath "$timer")' --time-road '$(winpath "$p/drive")' '$(winpath "$p/disks")' '$(winpath "$p/dest")'" \
    </dev/null 2>/dev/null | tr -d '\r' > "$p/times" || true
  grep -q '^final_question' "$p/times" || { echo "the road of $1 did not reach the final question:" >&2; cat "$p/times" >&2; exit 1; }
  for f in "$p"/product/*; do
    name=$(basename "$f")
    case $name in *.hlp|*.HLP) continue ;; esac  # below the prefix's Windows directory
    cmp -s "$f" "$p/dest/$name" || { echo "$1: $name differs after the install" >&2; exit 1; }
  done
}
run_road sample
run_road five

python3 - "$work" <<'PY'
import os, sys
work = sys.argv[1]
print(f"{'':30}{'sample product':>16}{'5 MB product':>16}")
rows = {}
for product in ("sample", "five"):
    d = os.path.join(work, product)
    size = sum(os.path.getsize(os.path.join(d, "product", f)) for f in os.listdir(os.path.join(d, "product")))
    archive = sum(os.path.getsize(os.path.join(d, "disks", k, v)) for k in os.listdir(os.path.join(d, "disks"))
                  for v in os.listdir(os.path.join(d, "disks", k)) if v.startswith("Pelworth.00"))
    rows.setdefault("product bytes", []).append(f"{size:d}")
    rows.setdefault("archive bytes", []).append(f"{archive:d}")
    for line in open(os.path.join(d, "times")):
        parts = line.split()
        if parts[0] == "stage":
            name, shown, gone = parts[1], float(parts[2]), float(parts[3])
            rows.setdefault(f"{name} (s)", []).append(f"{gone - shown:.3f}")
            if name == "destination":
                rows.setdefault("start to first dialog (s)", []).append(f"{shown:.3f}")
        elif parts[0] == "final_question":
            rows.setdefault("start to final question (s)", []).append(f"{float(parts[1]):.3f}")
order = ["product bytes", "archive bytes", "start to first dialog (s)", "destination (s)",
         "licence (s)", "copy (s)",
         "unpack (s)", "group (s)", "start to final question (s)"]
for key in order:
    values = rows.get(key, ["-", "-"])
    print(f"{key:<30}" + "".join(f"{v:>16}" for v in values))
PY

#!/usr/bin/env bash
# Our silent install beside NSIS's, the same product on both sides: the benches' product of about
# 5 MB (bench/five-mb-product.py) and the same mix ten times larger. Ours is packed by the native
# mksetup into three volumes that lie beside setup.exe, as on one large medium; NSIS (Debian's
# makensis, bench/peer-installer.nsi) makes two installers of the same files, solid zlib and
# solid lzma, with the same destination, help book, shortcut and uninstall entry. All run
# silently (ours /VERYSILENT, NSIS /S) in one Wine session, timed by hyperfine in rounds that
# take the three in turn (a warm-up and two runs each per round); the destination and the help
# book are removed before every run. Prints the median wall time with its spread (min-max), the
# median of the rounds' mean CPU time (user + system, which other load on the machine moves
# less), the ratios against the goals, the bytes shipped, each installer's peak working set,
# and where our time goes: the stages copy, decode and cut (the container split into the files)
# timed inside the installer's code under the same Wine, the rest (start-up, shortcut, registry,
# Wine's own process start) as the difference.
#
# Both sides must run the same way: the shipped i686 build beside NSIS's x86 stubs under
# WoW64, or, where this kernel runs no 32-bit code, the x86_64 build beside NSIS's amd64 stubs
# under the 64-bit Wine (bench/bench-road.sh). Never under emulation: there is then no road,
# and the bench says so.
#
#   bench/peer-bench.sh [ROUNDS]     (default 4; after `make tests`; prefix build/wineprefix-peer)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-4}
mksetup=$top/build/native/tools/mksetup/mksetup
. "$top/bench/bench-road.sh"
case $HV_WINE_ROAD in
  wow64) target=x86-unicode ;;
  native64) target=amd64-unicode ;;
  *) echo "peer bench: no road that runs both installers natively or under WoW64;" \
          "figures from emulation would be no speed of either, so none are taken"; exit 0 ;;
esac
for tool in makensis hyperfine; do
  command -v $tool >/dev/null ||
    { echo "peer bench: $tool missing (scripts/deps.sh bench)" >&2; exit 1; }
done
for c in zlib lzma; do
  stub=$(makensis -HDRINFO 2>/dev/null | tr ',' '\n' | sed -n 's/^NSISDIR=//p')
  stub=$stub/Stubs/${c}_solid-$target
  [ -f "$stub" ] ||
    { echo "peer bench: NSIS has no $target stub ($stub): no same-architecture road" >&2; exit 1; }
done
setup=$windows/setup.exe
stages=$windows/tests/copy_stage_test.exe
for f in "$mksetup" "$setup" "$stages"; do
  [ -f "$f" ] || { echo "missing $f: run make tests" >&2; exit 1; }
done

# Below the work tree: a Wine in build/wine-root sees no other host path.
mkdir -p "$top/build/tmp"
work=$(mktemp -d "$top/build/tmp/peer-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=${WINEPREFIX:-$top/build/wineprefix-peer}
winpath() { echo "Z:$1" | tr / '\\'; }

# One product: ours and the two NSIS installers in $work/$1/media, the stage child's copy with
# its own volumes in $work/$1/stages.
make_product() {
  local p=$work/$1 scale=$2 others=() f exe to c
  mkdir -p "$p/product" "$p/media" "$p/stages"
  "$top/bench/five-mb-product.py" "$p/product" "$scale"
  for f in "$p"/product/*; do [ "$(basename "$f")" = Pelworth.Exe ] || others+=("$f"); done
  for exe in "$setup" "$stages"; do
    rm -rf "$p/disks"
    "$mksetup" pack --setup "$exe" --main "$p/product/Pelworth.Exe" --out "$p/disks" --disks 3 \
      "${others[@]}" >/dev/null 2>&1
    if [ "$exe" = "$setup" ]; then to=$p/media; else to=$p/stages; fi
    cp "$p"/disks/disk*/* "$to/"
  done
  for c in zlib lzma; do
    makensis -V1 -DTARGET=$target -DCOMPRESSOR=$c "-DPRODUCT=$p/product" \
      "-DOUT=$p/media/nsis-$c.exe" "-DDEST=C:\\HVPEER\\$c" -DKEY=MarrowgatePeer \
      "$top/bench/peer-installer.nsi" >/dev/null
  done
}
echo "making the products and the installers"
make_product five 1
make_product fifty 10

# Runs inside the Wine session: the timing rounds, the peak working sets, the stage times.
cat > "$work/session.sh" <<'EOF'
set -eu
work=$1 rounds=$2 prefix=$WINEPREFIX
winpath() { echo "Z:$1" | tr / '\\'; }
help=$prefix/drive_c/windows/Help/Guide.hlp
for p in five fifty; do
  m=$(winpath "$work/$p/media")
  ours="$WINE '$m\\setup.exe' /VERYSILENT '/DIR=C:\\HVPEER\\OURS'"
  zlib="$WINE '$m\\nsis-zlib.exe' /S"
  lzma="$WINE '$m\\nsis-lzma.exe' /S"
  clean="rm -rf $prefix/drive_c/HVPEER $help"
  for r in $(seq 1 "$rounds"); do
    hyperfine -N --style none --warmup 1 --runs 2 --prepare "$clean" \
      --export-json "$work/$p/round$r.json" -n ours "$ours" -n zlib "$zlib" -n lzma "$lzma" \
      >/dev/null 2>&1
  done
  # Peak working set: the largest resident set of the processes the command waited for (the
  # installer's Wine process, Wine's own DLLs included), from the kernel's accounting.
  for name in ours zlib lzma; do
    $clean
    eval "set -- ${!name}"
    python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$@" > "$work/$p/peak-$name"
  done
  $clean
  # Our stages, timed inside the installer's code: three runs.
  for r in 1 2 3; do
    rm -rf "$work/$p/dest" "$work/$p/win"
    mkdir -p "$work/$p/dest" "$work/$p/win"
    "$WINE" "$(winpath "$work/$p/stages/copy_stage_test.exe")" --run-stage split 3 \
      "$(winpath "$work/$p/dest")" "$(winpath "$work/$p/win")" \
      "$(winpath "$work/$p/stages$r.txt")" >/dev/null 2>&1 </dev/null
  done
done
EOF
echo "timing: $rounds rounds of ours, NSIS zlib and NSIS lzma in turn, each a warm-up and 2 runs"
WINEPREFIX=$prefix WINE_SESSION_HEADLESS=1 \
  "$top/scripts/wine-session.sh" bash "$work/session.sh" "$work" "$rounds" >/dev/null 2>&1 || true

python3 - "$work" "$rounds" <<'PY'
import json, os, statistics, sys
work, rounds = sys.argv[1], int(sys.argv[2])
goals = {"five": 1.0, "fifty": 1.5}
titles = {"five": "5 MB product", "fifty": "the same, ten times larger"}
failed = False
for p in ("five", "fifty"):
    d = os.path.join(work, p)
    wall, cpu = {}, {}
    for r in range(1, rounds + 1):
        path = os.path.join(d, f"round{r}.json")
        if not os.path.exists(path):
            continue
        for res in json.load(open(path))["results"]:
            n = res["command"]
            wall.setdefault(n, []).extend(res["times"])
            # hyperfine gives the CPU time of a round as its mean.
            cpu.setdefault(n, []).append(res["user"] + res["system"])
    if set(wall) != {"ours", "zlib", "lzma"}:
        print(f"{titles[p]}: the timing rounds failed")
        failed = True
        continue
    size = {"ours": sum(os.path.getsize(os.path.join(d, "media", f))
                        for f in os.listdir(os.path.join(d, "media")) if not f.startswith("nsis-")),
            "zlib": os.path.getsize(os.path.join(d, "media", "nsis-zlib.exe")),
            "lzma": os.path.getsize(os.path.join(d, "media", "nsis-lzma.exe"))}
    product = sum(os.path.getsize(os.path.join(d, "product", f))
                  for f in os.listdir(os.path.join(d, "product")))
    med = {n: statistics.median(v) for n, v in wall.items()}
    mcpu = {n: statistics.median(v) for n, v in cpu.items()}
    peak = {n: int(open(os.path.join(d, f"peak-{n}")).read() or 0)
            for n in ("ours", "zlib", "lzma")}
    print(f"\n{titles[p]}: {product} bytes, {len(wall['ours'])} runs each")
    print(f"{'silent install':<26}{'this project':>16}{'NSIS zlib':>16}{'NSIS lzma':>16}")
    def row(label, f):
        print(f"{label:<26}" + "".join(f"{f(n):>16}" for n in ("ours", "zlib", "lzma")))
    row("wall, median (s)", lambda n: f"{med[n]:.3f}")
    row("wall, min-max (s)", lambda n: f"{min(wall[n]):.3f}-{max(wall[n]):.3f}")
    row("cpu, median round (s)", lambda n: f"{mcpu[n]:.3f}")
    row("bytes shipped", lambda n: f"{size[n]:,}")
    row("peak working set (KB)", lambda n: f"{peak[n]:,}")
    ratio = med["ours"] / med["zlib"]
    goal = goals[p]
    print(f"ours / NSIS zlib: {ratio:.2f}x wall (goal <= {goal:.1f}x: "
          f"{'met' if ratio <= goal else 'NOT met'}), {mcpu['ours'] / mcpu['zlib']:.2f}x cpu; "
          f"ours / NSIS lzma: {med['ours'] / med['lzma']:.2f}x wall")
    runs = []
    for r in (1, 2, 3):
        path = os.path.join(d, f"stages{r}.txt")
        if os.path.exists(path):
            v = dict(l.strip().split("=", 1) for l in open(path, encoding="latin-1") if "=" in l)
            if v.get("copy") == "1" and v.get("unpack") == "1":
                runs.append(v)
    if not runs:
        print("our stages: the stage run failed")
        failed = True
        continue
    def mid(k):
        return statistics.median(float(v[k]) for v in runs)
    copy, decode, cut = mid("copy_seconds"), mid("decode_seconds"), mid("split_seconds")
    rest = med["ours"] - copy - decode - cut
    print(f"our stages (median of {len(runs)}): copy {copy:.3f} s, decode {decode:.3f} s, "
          f"cut {cut:.3f} s, the rest {rest:.3f} s (the median install less the three)")
sys.exit(1 if failed else 0)
PY

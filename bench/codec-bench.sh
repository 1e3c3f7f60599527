#!/usr/bin/env bash
# The LZH codec's figures in one run: our encoder's speed and size, our decoder's speed, beside
# jlha's -lh1- size and lhasa's speed decoding jlha's archive of the same corpus.
# The corpus (a few MB) is made afresh each run, the same way every time on one machine: licence
# texts, man pages, Wine 10's 64-bit Windows DLLs and programs from /usr/bin, in sorted order.
# Then `mksetup expand` against `lhasa -pq` as whole processes on one 5 MB stream, side by side.
# Usage: bench/codec-bench.sh [build dir, default build/native]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/native}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jar=/usr/share/java/jlha-0.0.20050504.jar

cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j2 --target codec_bench mksetup >/dev/null

# Appends the named files in order until the corpus part holds at least $2 bytes.
take() {
  local out=$1 limit=$2
  : > "$out"
  while IFS= read -r f; do
    [ "$(stat -c %s "$out")" -ge "$limit" ] && break
    case $f in
      *.gz) zcat "$f" >> "$out" 2>/dev/null || true ;;
      *) cat "$f" >> "$out" ;;
    esac
  done
}
find /usr/share/common-licenses -type f | LC_ALL=C sort | take "$work/licences" 300000
find /usr/share/man/man1 -name '*.gz' -type f | LC_ALL=C sort | take "$work/man" 1200000
# The 64-bit Wine root: the benches' Wine on either road (bench/bench-road.sh).
dlls=$root/build/wine-root/usr/lib/x86_64-linux-gnu/wine/x86_64-windows
[ -d "$dlls" ] || { echo "codec-bench: no $dlls (scripts/wine-root.sh wow64 makes it)" >&2; exit 1; }
find "$dlls" -name '*.dll' -type f -size -400k |
  LC_ALL=C sort | take "$work/dlls" 1500000
find /usr/bin -maxdepth 1 -type f -size +20k -size -300k | LC_ALL=C sort | take "$work/bin" 1000000
cat "$work/licences" "$work/man" "$work/dlls" "$work/bin" > "$work/corpus"
size=$(stat -c %s "$work/corpus")

# jlha: raw stream for sizes and our decoder, archive for lhasa.
java -cp "$jar" "$root/tests/fixtures/lzh/JlhaLh1.java" "$work/corpus" "$work/jlha.lh1" \
  "$work/jlha.lzh"

# lhasa: best of 5 runs of extracting jlha's archive to /dev/null (its CRC check included), in
# CPU time (user + system) like our figures, so that other load on the machine counts less.
best=
for i in 1 2 3 4 5; do
  t=$( { TIMEFORMAT='%3U %3S'; time lhasa -pq "$work/jlha.lzh" > /dev/null; } 2>&1 |
       awk '{ printf "%d", ($1 + $2) * 1e9 }')
  if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
done
lhasa -pq "$work/jlha.lzh" | cmp -s - "$work/corpus" || { echo "lhasa output differs" >&2; exit 1; }

# Ours: best of 5 repetitions in CPU time, the same measure as lhasa's.
"$build/bench/codec_bench" "$work/corpus" "$work/jlha.lh1" --benchmark_repetitions=5 \
  --benchmark_format=json > "$work/ours.json"

python3 - "$work/ours.json" "$size" "$(stat -c %s "$work/jlha.lh1")" "$best" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
size, jlha_size, lhasa_ns = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
rate = {}
ours = None
for b in data["benchmarks"]:
    if b.get("run_type") != "iteration":
        continue
    name = b["run_name"]
    rate[name] = max(rate.get(name, 0.0), b["bytes_per_second"] / 1e6)
    if name == "BM_Encode":
        ours = int(b["compressed_bytes"])
lhasa = size / (lhasa_ns / 1e9) / 1e6
print(f"corpus                         {size} bytes")
print(f"our stream                     {ours} bytes ({100.0 * ours / size:.1f}% of the input)")
print(f"jlha -lh1- stream              {jlha_size} bytes ({100.0 * jlha_size / size:.1f}%)")
print(f"our size / jlha size           {ours / jlha_size:.3f}   (target <= 0.97)")
print(f"our encode                     {rate['BM_Encode']:.1f} MB/s (target >= 10; CPU time, best of 5)")
print(f"our decode, our stream         {rate['BM_DecodeOurs']:.1f} MB/s")
print(f"our decode, jlha stream        {rate['BM_DecodeOther']:.1f} MB/s (CPU time, best of 5)")
print(f"lhasa -p, jlha archive         {lhasa:.1f} MB/s (whole program, CPU time, best of 5)")
print(f"our decode / lhasa, same data  {rate['BM_DecodeOther'] / lhasa:.2f}x  (target >= 2)")
PY

# The whole expand command against lhasa on a 5 MB product: start-up, reading and writing
# included (ours writes its file, lhasa its standard output, which hyperfine discards). Timed
# by hyperfine in rounds that take the two in turn; the ratio is of CPU time (user + system),
# which other load on the machine moves less than wall time, taken round by round.
command -v hyperfine >/dev/null || { echo "hyperfine not found: no side-by-side figure"; exit 0; }
head -c 5000000 "$work/corpus" > "$work/five"
cat "$work/corpus" >> "$work/five"
head -c 5000000 "$work/five" > "$work/five.bin"
java -cp "$jar" "$root/tests/fixtures/lzh/JlhaLh1.java" "$work/five.bin" "$work/five.lh1" "$work/five.lzh"
"$build/tools/mksetup/mksetup" expand "$work/five.lh1" "$work/five.out" 5000000 >/dev/null
cmp -s "$work/five.out" "$work/five.bin" || { echo "mksetup expand output differs" >&2; exit 1; }
for r in 1 2 3 4 5; do
  hyperfine -N --style none --warmup 2 --runs 10 --export-json "$work/round$r.json" \
    -n expand "$build/tools/mksetup/mksetup expand $work/five.lh1 $work/five.out 5000000" \
    -n lhasa "lhasa -pq $work/five.lzh" >/dev/null 2>&1
done
echo
python3 - "$work" "$(stat -c %s "$work/five.lh1")" <<'PY'
import json, statistics, sys
work, stream = sys.argv[1], sys.argv[2]
cpu = {"expand": [], "lhasa": []}
for r in range(1, 6):
    for res in json.load(open(f"{work}/round{r}.json"))["results"]:
        cpu[res["command"]].append(res["user"] + res["system"])
ratio = statistics.median(b / a for a, b in zip(cpu["expand"], cpu["lhasa"]))
print(f"mksetup expand against lhasa -pq, 5000000 bytes from a {stream}-byte stream "
      "(whole processes, 5 rounds of 10 runs each):")
print(f"  mksetup expand   {statistics.median(cpu['expand']) * 1000:7.1f} ms CPU (median round)")
print(f"  lhasa -pq        {statistics.median(cpu['lhasa']) * 1000:7.1f} ms CPU")
print(f"  expand is {ratio:.2f}x as fast as lhasa (median of the rounds; goal >= 3x: "
      f"{'met' if ratio >= 3 else 'NOT met'})")
PY

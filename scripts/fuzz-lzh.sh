#!/usr/bin/env bash
# Fuzzes LzhDecode with libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer for a
# bounded time. Not part of `make test`. Installs clang and its fuzzing runtime when missing.
# Usage: scripts/fuzz-lzh.sh [seconds, default 60]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
out=$root/build/fuzz
if ! command -v clang++-14 >/dev/null 2>&1 ||
   ! dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q 'install ok installed'; then
  if [ "$(id -u)" != 0 ]; then echo "fuzz-lzh: install clang-14 and libclang-rt-14-dev" >&2; exit 1; fi
  apt-get update -qq >/dev/null
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    clang-14 libclang-rt-14-dev >/dev/null
fi
mkdir -p "$out/corpus"
# Seeds: the committed jlha streams, each behind a total of 4096.
for f in "$root"/tests/fixtures/lzh/*.lh1; do
  { printf '\000\020'; head -c 4000 "$f"; } > "$out/corpus/$(basename "$f")"
done
clang++-14 -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I"$root/src" "$root/tests/fuzz/lzh_decode_fuzz.cpp" "$root/src/lzh/lzh_decode.cpp" \
  -o "$out/lzh_decode_fuzz"
cd "$out"
./lzh_decode_fuzz -max_total_time="$seconds" -max_len=8192 -timeout=10 -print_final_stats=1 corpus

#!/usr/bin/env bash
# Every benchmark, one after the other; each prints its own figures.
set -u
cd "$(dirname "$0")/.."
status=0
for b in bench/size-report.sh bench/codec-bench.sh bench/stages-bench.sh bench/road-bench.sh \
         bench/peer-bench.sh; do
  [ -x "$b" ] || continue
  echo "== $b"
  "$b" || status=1
done
exit $status

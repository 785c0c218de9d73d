#!/usr/bin/env bash
# Builds braille_bench in a Release tree and runs it; the arguments go to it, e.g.
#   tools/bench.sh                                   all benchmarks
#   tools/bench.sh --benchmark_filter=Wordwrap       some of them
#   tools/bench.sh --check-scaling                   the per-byte scaling check
# BUILD_DIR names the build tree (default build-bench).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBRAILLE_BUILD_BENCH=ON >/dev/null
if ! grep -q '^benchmark_DIR:PATH=/' "$build/CMakeCache.txt"; then
  echo "bench: Google Benchmark not found (package libbenchmark-dev)" >&2
  exit 1
fi
cmake --build "$build" --target braille_bench -j"$(nproc)" >/dev/null
exec "$build/bench/braille_bench" "$@"

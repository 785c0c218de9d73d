#!/usr/bin/env bash
# Builds braille_bench in a Release tree and runs it; the arguments go to it, e.g.
#   tools/bench.sh                                   all benchmarks
#   tools/bench.sh --benchmark_filter=Wordwrap       some of them
#   tools/bench.sh --benchmark_format=json           with heap use per iteration
#   tools/bench.sh --report                          Markdown tables: ours against liblouis and
#                                                    iconv, 8 threads against 1, display cost
#                                                    per byte, heap per call
#   tools/bench.sh --check-targets                   the same; exits 1 when a target is missed
#   tools/bench.sh --benchmark_filter=BM_Threads     the thread rows alone (Google Benchmark)
#   tools/bench.sh --heap                            the heap table alone
#   tools/bench.sh --tool-memory                     the braille command's peak memory per
#                                                    input byte on one long line, per mode
#   tools/bench.sh --check-scaling                   the per-byte scaling check
# liblouis (package liblouis-dev) is optional: without it only our rows run.
# BUILD_DIR names the build tree (default build-bench).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBRAILLE_BUILD_BENCH=ON >/dev/null
if ! grep -q '^benchmark_DIR:PATH=/' "$build/CMakeCache.txt"; then
  echo "bench: Google Benchmark not found (package libbenchmark-dev)" >&2
  exit 1
fi
cmake --build "$build" --target braille_bench braille_tool -j"$(nproc)" >/dev/null
exec "$build/bench/braille_bench" "$@"

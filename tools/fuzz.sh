#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang and the address and undefined-behaviour
# sanitizers in build-fuzz (or $BRAILLE_FUZZ_DIR) and runs each for SECONDS, all at once (at
# most one per core), from a working copy of its seed corpus in the build folder.
#
#   tools/fuzz.sh SECONDS [TARGET...]     targets: forward backward ... (default: all)
#
# Prints one line per target with the inputs it ran. A crash, leak, timeout (10 s per input),
# memory blow-up (2 GB) or sanitizer report fails the run: the input is kept in
# build-fuzz/crashes/ and its path printed; build-fuzz/fuzz/fuzz_TARGET FILE reproduces it.
# Needs what tools/setup.sh installs (clang, libclang-rt-dev, cmake).
set -uo pipefail

usage() {
  echo "usage: $0 SECONDS [TARGET...]" >&2
  exit 2
}
[ $# -ge 1 ] || usage
seconds=$1
shift
[[ $seconds =~ ^[0-9]+$ ]] && [ "$seconds" -gt 0 ] || usage

root=$(cd "$(dirname "$0")/.." && pwd)
dir=${BRAILLE_FUZZ_DIR:-$root/build-fuzz}
all=(forward backward display range wordwrap encode_utf8 decode_utf8 translate english hangul
     predicates reentrant)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")
for t in "${targets[@]}"; do
  [ -d "$root/fuzz/corpus/$t" ] || { echo "unknown target: $t (known: ${all[*]})" >&2; exit 2; }
done

for tool in cmake clang clang++; do
  command -v "$tool" >/dev/null || { echo "$tool not found (run tools/setup.sh)" >&2; exit 1; }
done

mkdir -p "$dir"
echo "== building the fuzz targets in $dir"
if ! { cmake -S "$root" -B "$dir" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
         -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRAILLE_BUILD_FUZZ=ON \
         -DBRAILLE_SANITIZE=address,undefined -DBRAILLE_WITH_LIBLOG=OFF -DBRAILLE_WITH_JNI=OFF \
         -DBRAILLE_BUILD_TESTS=OFF -DBRAILLE_BUILD_BENCH=OFF &&
       cmake --build "$dir" -j"$(nproc)" --target "${targets[@]/#/fuzz_}"; } >"$dir/build.log" 2>&1; then
  tail -n 40 "$dir/build.log"
  echo "build failed ($dir/build.log)"
  exit 1
fi

export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$dir/corpus" "$dir/crashes" "$dir/logs"

run_target() {
  local t=$1 corpus=$dir/corpus/$t
  mkdir -p "$corpus"
  cp -n "$root/fuzz/corpus/$t/"* "$corpus/" 2>/dev/null
  # -close_fd_mask=2: the library's log lines stay out; libFuzzer and the sanitizers still
  # report on their own copy of standard error.
  "$dir/fuzz/fuzz_$t" "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -detect_leaks=1 -print_final_stats=1 -close_fd_mask=2 \
    -artifact_prefix="$dir/crashes/$t-" >"$dir/logs/$t.log" 2>&1
}

# Starts every target (at most one per core) and waits for them all.
jobs_max=$(nproc)
pids=()
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do sleep 1; done
  rm -f "$dir/crashes/$t-"*
  run_target "$t" &
  pids+=($!)
done
status=0
codes=()
for i in "${!targets[@]}"; do
  wait "${pids[$i]}"
  codes[$i]=$?
done

for i in "${!targets[@]}"; do
  t=${targets[$i]}
  log=$dir/logs/$t.log
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  found=$(ls "$dir/crashes/$t-"* 2>/dev/null | head -n 1)
  if [ "${codes[$i]}" -ne 0 ] || [ -n "$found" ] ||
     grep -qE 'ERROR: (libFuzzer|AddressSanitizer|LeakSanitizer)|runtime error:' "$log"; then
    status=1
    # The first report: a broken contract, undefined behaviour, a sanitizer or libFuzzer error.
    kind=$(grep -m 1 -E 'contract broken|runtime error:|ERROR: (libFuzzer|AddressSanitizer|LeakSanitizer)' \
      "$log" | sed 's/^SUMMARY: //' | cut -c1-160)
    printf '%-12s FAILED after %s executions: %s\n' "$t" "${execs:-?}" "${kind:-exit ${codes[$i]}}"
    printf '%-12s input: %s\n' "" "${found:-none kept}"
    printf '%-12s log:   %s\n' "" "$log"
    [ -n "$found" ] && printf '%-12s reproduce: %s %s\n' "" "$dir/fuzz/fuzz_$t" "$found"
  else
    printf '%-12s %s executions in %s s\n' "$t" "${execs:-?}" "$seconds"
  fi
done
if [ $status -eq 0 ]; then echo "fuzzing found nothing"; else echo "fuzzing FOUND problems"; fi
exit $status

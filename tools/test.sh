#!/usr/bin/env bash
# Builds and runs every test: a normal build with g++, an address + undefined-behaviour
# sanitizer build with clang, which also takes the library's own standard-error log in place of
# liblog, the thread-stop test under the thread sanitizer, every fuzz target for 10 s, the
# library and its tests built for 32-bit ARM and run under qemu, and the Windows recovery
# program, built with mingw-w64 and tested under wine. Logs go to build*/test.log.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/tools/setup.sh" || exit 1

run_suite() {
  local name=$1 dir=$2
  shift 2
  echo "== $name"
  mkdir -p "$dir"
  if ! { cmake -S "$root" -B "$dir" "$@" && cmake --build "$dir" -j"$jobs"; } >"$dir/build.log" 2>&1; then
    tail -n 40 "$dir/build.log"
    echo "build failed ($dir/build.log)"
    return 1
  fi
  grep -E 'warning:' "$dir/build.log" | sort -u | head -n 20
  (cd "$dir" && ctest -j"$jobs" --output-on-failure --timeout 300) >"$dir/test.log" 2>&1
  local rc=$?
  if [ $rc -ne 0 ]; then
    grep -v -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed' "$dir/test.log" | tail -n 200
  else
    grep -E '^The following tests did not run|\((Skipped|Disabled)\)$|tests passed, |^Total Test' \
      "$dir/test.log"
  fi
  return $rc
}

status=0
run_suite "g++" "$root/build" -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc || status=1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_suite "clang, address + undefined sanitizers" "$root/build-asan" \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DCMAKE_BUILD_TYPE=Debug \
  -DBRAILLE_SANITIZE=address,undefined -DBRAILLE_WITH_LIBLOG=OFF || status=1

# Stopping a translation from a second thread, under the thread sanitizer.
export TSAN_OPTIONS=halt_on_error=1
echo "== clang, thread sanitizer (stopping a translation from another thread)"
tsan="$root/build-tsan"
mkdir -p "$tsan"
if { cmake -S "$root" -B "$tsan" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
       -DCMAKE_BUILD_TYPE=Debug -DBRAILLE_SANITIZE=thread -DBRAILLE_WITH_LIBLOG=OFF \
       -DBRAILLE_BUILD_BENCH=OFF && cmake --build "$tsan" -j"$jobs" --target test_forward; } \
     >"$tsan/build.log" 2>&1; then
  if "$tsan/tests/test_forward" --gtest_filter='ForwardDriver.Stop*' >"$tsan/test.log" 2>&1; then
    grep -E '^\[  PASSED  \]' "$tsan/test.log"
  else
    tail -n 60 "$tsan/test.log"
    status=1
  fi
else
  tail -n 40 "$tsan/build.log"
  echo "build failed ($tsan/build.log)"
  status=1
fi
unset TSAN_OPTIONS

unset ASAN_OPTIONS UBSAN_OPTIONS

# Every fuzz target for a short while.
echo "== libFuzzer (clang, address + undefined sanitizers), 10 s per target"
"$root/tools/fuzz.sh" 10 || status=1

# The library and its tests for 32-bit ARM, run under qemu-arm.
echo "== 32-bit ARM (arm-linux-gnueabihf, qemu-arm)"
"$root/tools/test-arm32.sh" "$root/build-arm32" || status=1

# The Windows recovery program: built with mingw-w64, its tests run under wine.
echo "== Windows recovery program (mingw-w64, wine)"
"$root/tools/test-windows.sh" "$root/build-windows" || status=1

if [ $status -eq 0 ]; then echo "all test suites passed"; else echo "some test suites FAILED"; fi
exit $status

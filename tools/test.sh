#!/usr/bin/env bash
# Installs what the tests need (tools/setup.sh test), then builds and runs every test: a normal
# build with g++, an address + undefined-behaviour sanitizer build with clang, which also takes
# the library's own standard-error log in place of liblog, the thread tests under the thread
# sanitizer, every fuzz target for 10 s, the library and its tests built for 32-bit ARM and run
# under qemu, the library built for WebAssembly with its page tested in headless Chromium, and
# the Windows recovery program, built with mingw-w64 and tested under wine. Logs go to
# build*/test.log.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh" test || exit 1

. "$root/tools/suite.sh"

status=0
run_suite "g++" "$root/build" -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc || status=1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_suite "clang, address + undefined sanitizers" "$root/build-asan" \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DCMAKE_BUILD_TYPE=Debug \
  -DBRAILLE_SANITIZE=address,undefined -DBRAILLE_WITH_LIBLOG=OFF || status=1

# Stopping a translation from a second thread, handles on eight threads and the plain functions
# from four, and sixteen handles with a thread that stops them, under the thread sanitizer.
export TSAN_OPTIONS=halt_on_error=1
SUITE_TARGET="test_forward test_reentrant test_stop" SUITE_TESTS='^ForwardDriver\.Stop|^ReentrantThreads\.|^StopCalls\.' \
  run_suite "clang, thread sanitizer (threads and stopping a translation from another thread)" \
  "$root/build-tsan" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DCMAKE_BUILD_TYPE=Debug -DBRAILLE_SANITIZE=thread -DBRAILLE_WITH_LIBLOG=OFF \
  -DBRAILLE_BUILD_BENCH=OFF || status=1
unset TSAN_OPTIONS ASAN_OPTIONS UBSAN_OPTIONS

# Every fuzz target for a short while.
echo "== libFuzzer (clang, address + undefined sanitizers), 10 s per target"
"$root/tools/fuzz.sh" 10 || status=1

# The library and its tests for 32-bit ARM, run under qemu-arm.
"$root/tools/test-arm32.sh" "$root/build-arm32" || status=1

# The library as WebAssembly and its page in headless Chromium, against the g++ build above.
echo "== WebAssembly build and browser page (emscripten, headless Chromium)"
"$root/tools/test-web.sh" "$root/build" || status=1

# The Windows recovery program: built with mingw-w64, its tests run under wine.
echo "== Windows recovery program (mingw-w64, wine)"
"$root/tools/test-windows.sh" "$root/build-windows" || status=1

if [ $status -eq 0 ]; then echo "all test suites passed"; else echo "some test suites FAILED"; fi
exit $status

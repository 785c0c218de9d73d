#!/usr/bin/env bash
# Builds the library and its unit tests for 32-bit ARM Linux, the device's processor (unsigned
# char, 32-bit long and pointers), with cmake/arm-linux-gnueabihf.cmake, and runs them under
# qemu-arm through CTest:
#   tools/test-arm32.sh [--skip-missing] [BUILD_DIR]   (default: build-arm32 in the repository)
# Needs Debian's g++-arm-linux-gnueabihf, qemu-user and googletest (GoogleTest is built from
# /usr/src/googletest for ARM). Without one of them it says what is missing and exits 2, or 0
# with --skip-missing. Otherwise it prints the warnings of the build, the failed tests and
# CTest's closing lines, and exits with CTest's status (1 when the build fails). Logs go to
# BUILD_DIR/build.log and BUILD_DIR/test.log.
# The iconv cross-check needs ARM iconv modules, which the cross C library lacks: those of
# libc6:armhf, unpacked (not installed) into $BRAILLE_ARM_GCONV_PATH (default
# /usr/local/lib/arm-linux-gnueabihf/gconv, where tools/setup.sh puts them). Without them that
# check is skipped. The JNI layer and its tests are built from the host JDK's headers. The
# library has the device's layout: the one file libbraille.so, soname libbraille.so.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

skip_missing=0
if [[ ${1:-} == --skip-missing ]]; then
  skip_missing=1
  shift
fi
build=${1:-$root/build-arm32}

missing=()
command -v arm-linux-gnueabihf-g++ >/dev/null || missing+=(g++-arm-linux-gnueabihf)
command -v qemu-arm >/dev/null || missing+=(qemu-user)
[[ -f /usr/src/googletest/CMakeLists.txt ]] || missing+=(googletest)
if [[ ${#missing[@]} -ne 0 ]]; then
  echo "test-arm32: not installed: ${missing[*]}; ARM tests not run" >&2
  [[ $skip_missing -eq 1 ]] && exit 0
  exit 2
fi

gconv=${BRAILLE_ARM_GCONV_PATH:-/usr/local/lib/arm-linux-gnueabihf/gconv}
if [[ ! -f $gconv/gconv-modules ]]; then
  echo "test-arm32: no ARM iconv modules in $gconv: the iconv cross-check is skipped"
  gconv=
fi

# The JDK's jni.h and its Linux jni_md.h serve 32-bit targets too: the JNI layer and its tests
# are built from the host JDK's headers when there is one.
jni=(-DBRAILLE_WITH_JNI=OFF)
for inc in /usr/lib/jvm/*/include; do
  if [[ -f $inc/jni.h && -f $inc/linux/jni_md.h ]]; then
    jni=(-DBRAILLE_WITH_JNI=ON -DJAVA_INCLUDE_PATH="$inc" -DJAVA_INCLUDE_PATH2="$inc/linux")
    break
  fi
done

. "$root/tools/suite.sh"
run_suite "32-bit ARM (arm-linux-gnueabihf, qemu-arm)" "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/arm-linux-gnueabihf.cmake" "${jni[@]}" \
  -DBRAILLE_WITH_LIBLOG=OFF -DBRAILLE_BUILD_BENCH=OFF -DBRAILLE_VERSIONED_SONAME=OFF \
  -DBRAILLE_TEST_GCONV_PATH="$gconv"

#!/usr/bin/env bash
# Installs what building and testing need, when it is missing (Debian; as root).
set -euo pipefail

have() { compgen -G "$1" >/dev/null; }

missing=()
have /usr/bin/cmake || missing+=(cmake)
have /usr/bin/make || missing+=(make)
have /usr/bin/g++ || missing+=(g++)
have /usr/bin/clang++ || missing+=(clang)
have "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.asan-*.a" || missing+=(libclang-rt-dev)
have /usr/include/gtest/gtest.h || missing+=(libgtest-dev)
have /usr/bin/python3 || missing+=(python3)
# The Python package's tests.
have "/usr/lib/python3/dist-packages/pytest" || missing+=(python3-pytest)
# The install and package tests: pkg-config, and CPack's Debian generator (dpkg-shlibdeps, file).
have /usr/bin/pkg-config || missing+=(pkgconf)
have /usr/bin/dpkg-shlibdeps || missing+=(dpkg-dev)
have /usr/bin/file || missing+=(file)
{ have "/usr/lib/jvm/*/include/jni.h" && command -v javac >/dev/null; } || missing+=(default-jdk-headless)
have /usr/share/dict/american-english || missing+=(wamerican)
have /usr/share/doc/debian/FAQ/debian-faq.ko.txt.gz || missing+=(debian-faq-ko)
have /usr/share/unicode/Unihan_Readings.txt.bz2 || missing+=(unicode-data)
have /usr/include/android/android/log.h || missing+=(android-liblog-dev)
have /usr/include/benchmark/benchmark.h || missing+=(libbenchmark-dev)
have /usr/include/liblouis/liblouis.h || missing+=(liblouis-dev)
# The 32-bit ARM build and its run under qemu (GoogleTest built from its sources); the memory
# check.
have /usr/bin/arm-linux-gnueabihf-g++ || missing+=(g++-arm-linux-gnueabihf)
have /usr/bin/qemu-arm || missing+=(qemu-user)
have /usr/src/googletest/CMakeLists.txt || missing+=(googletest)
have /usr/bin/valgrind || missing+=(valgrind)

# The cross C library has no iconv modules; those of Debian's libc6:armhf are unpacked (not
# installed: its C library would take the cross one's place under qemu) for the ARM tests.
armhf_gconv=/usr/local/lib/arm-linux-gnueabihf/gconv
unpack_armhf_gconv() {
  local tmp rc
  tmp=$(mktemp -d)
  local apt=(-q -o APT::Architectures::=armhf -o APT::Sandbox::User=root
    -o Dir::State::Lists="$tmp/lists" -o Dir::Cache="$tmp/cache")
  mkdir -p "$tmp/lists/partial" "$tmp/cache/archives/partial"
  apt-get "${apt[@]}" update >/dev/null &&
    (cd "$tmp" && apt-get "${apt[@]}" download libc6:armhf >/dev/null) &&
    dpkg-deb -x "$tmp"/libc6_*_armhf.deb "$tmp/root" &&
    mkdir -p "$(dirname "$armhf_gconv")" &&
    cp -r "$tmp/root/usr/lib/arm-linux-gnueabihf/gconv" "$armhf_gconv"
  rc=$?
  rm -rf "$tmp"
  return $rc
}

if [ ${#missing[@]} -ne 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: missing packages: ${missing[*]}; run as root to install them" >&2
    exit 1
  fi
  echo "setup: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q >/dev/null
  apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
fi

if ! have "$armhf_gconv/gconv-modules" && [ "$(id -u)" -eq 0 ]; then
  echo "setup: unpacking the ARM iconv modules into $armhf_gconv" >&2
  unpack_armhf_gconv || echo "setup: no ARM iconv modules: the ARM iconv check is skipped" >&2
fi
exit 0

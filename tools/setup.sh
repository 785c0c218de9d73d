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
{ have "/usr/lib/jvm/*/include/jni.h" && command -v javac >/dev/null; } || missing+=(default-jdk-headless)
have /usr/share/dict/american-english || missing+=(wamerican)
have /usr/share/doc/debian/FAQ/debian-faq.ko.txt.gz || missing+=(debian-faq-ko)
have /usr/share/unicode/Unihan_Readings.txt.bz2 || missing+=(unicode-data)
have /usr/include/android/android/log.h || missing+=(android-liblog-dev)
have /usr/include/benchmark/benchmark.h || missing+=(libbenchmark-dev)
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "setup: missing packages: ${missing[*]}; run as root to install them" >&2
  exit 1
fi
echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -q >/dev/null
apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null

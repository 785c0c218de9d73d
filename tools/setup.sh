#!/usr/bin/env bash
# Installs what a piece of work needs, when it is missing (Debian; as root with apt-get).
#   tools/setup.sh build         the library and the braille command: CMake, make, g++
#   tools/setup.sh [test]        what build needs and what the test suites need (the default)
#   tools/setup.sh --list SET    prints the packages of SET (build or test), one per line
# The WebAssembly and Windows scripts (tools/build-web.sh, test-web.sh, build-windows.sh,
# test-windows.sh) install their own packages.
set -euo pipefail

list=0
if [[ ${1:-} == --list ]]; then
  list=1
  shift
fi
set_name=${1:-test}
case $set_name in
  build | test) ;;
  *)
    echo "usage: tools/setup.sh [--list] [build|test]" >&2
    exit 64
    ;;
esac

have() { compgen -G "$1" >/dev/null; }

# need PACKAGE PATH...: PACKAGE is missing unless every PATH (a glob) exists.
packages=()
missing=()
need() {
  local package=$1 path
  shift
  packages+=("$package")
  for path in "$@"; do
    if ! have "$path"; then
      missing+=("$package")
      return
    fi
  done
}

# The build of the library and the command.
need cmake /usr/bin/cmake
need make /usr/bin/make
need g++ /usr/bin/g++

if [[ $set_name == test ]]; then
  need clang /usr/bin/clang++
  need libclang-rt-dev "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.asan-*.a"
  need libgtest-dev /usr/include/gtest/gtest.h
  need python3 /usr/bin/python3
  # The Quick start's test clones the repository.
  need git /usr/bin/git
  # The Python package's tests.
  need python3-pytest "/usr/lib/python3/dist-packages/pytest"
  # The install and package tests: pkg-config, and CPack's Debian generator (dpkg-shlibdeps,
  # file).
  need pkgconf /usr/bin/pkg-config
  need dpkg-dev /usr/bin/dpkg-shlibdeps
  need file /usr/bin/file
  # The packages' checks: lintian, the manual page made with help2man and read with man.
  need lintian /usr/bin/lintian
  need help2man /usr/bin/help2man
  need man-db /usr/bin/man
  need default-jdk-headless "/usr/lib/jvm/*/include/jni.h" /usr/bin/javac
  # Real text for the round-trip, reading and benchmark tests; the Hanja table's source.
  need wamerican /usr/share/dict/american-english
  need debian-faq-ko /usr/share/doc/debian/FAQ/debian-faq.ko.txt.gz
  need unicode-data /usr/share/unicode/Unihan_Readings.txt.bz2
  need android-liblog-dev /usr/include/android/android/log.h
  need libbenchmark-dev /usr/include/benchmark/benchmark.h
  need liblouis-dev /usr/include/liblouis/liblouis.h
  # The 32-bit ARM build and its run under qemu (GoogleTest built from its sources); the memory
  # check.
  need g++-arm-linux-gnueabihf /usr/bin/arm-linux-gnueabihf-g++
  need qemu-user /usr/bin/qemu-arm
  need googletest /usr/src/googletest/CMakeLists.txt
  need valgrind /usr/bin/valgrind
fi

if [[ $list -eq 1 ]]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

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
  . "$(dirname "$0")/apt-install.sh"
  apt_install setup --no-install-recommends "${missing[@]}" || exit 1
fi

if [[ $set_name == test ]] && ! have "$armhf_gconv/gconv-modules" && [ "$(id -u)" -eq 0 ]; then
  echo "setup: unpacking the ARM iconv modules into $armhf_gconv" >&2
  unpack_armhf_gconv || echo "setup: no ARM iconv modules: the ARM iconv check is skipped" >&2
fi
exit 0

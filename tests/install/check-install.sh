#!/usr/bin/env bash
# Installs the built tree, or unpacks its Debian packages, into a scratch root and builds and runs
# programs against those files alone: a C program with pkg-config's flags, and a CMake project
# (C and C++) with find_package(libbraille). Also runs the installed braille command and imports
# the installed Python package.
#   check-install.sh install|deb BUILD_DIR WORK_DIR VERSION
# The compilers come from CC and CXX (default cc and c++), the interpreter from PYTHON (default
# /usr/bin/python3).
set -euo pipefail
mode=$1 build=$2 work=$3 version=$4
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
cc=${CC:-cc}
cxx=${CXX:-c++}

fail() {
  echo "check-install: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work"
unset CPATH C_INCLUDE_PATH CPLUS_INCLUDE_PATH LIBRARY_PATH PKG_CONFIG_PATH

case $mode in
  install)
    prefix=$work/prefix
    cmake --install "$build" --prefix "$prefix" >"$work/install.log"
    sysroot=
    ;;
  deb)
    "$root/tools/package.sh" --from "$build" "$work/debs" >"$work/package.log"
    runtime=$(ls "$work"/debs/libbraille_"$version"_*.deb)
    dev=$(ls "$work"/debs/libbraille-dev_"$version"_*.deb)
    [[ $(dpkg-deb -f "$runtime" Package) == libbraille ]] || fail "runtime package name"
    [[ $(dpkg-deb -f "$dev" Package) == libbraille-dev ]] || fail "dev package name"
    [[ $(dpkg-deb -f "$dev" Depends) == "libbraille (= $version)" ]] || fail "dev package depends"
    dpkg-deb -f "$runtime" Depends | grep -q 'libc6' || fail "runtime package depends on no libc6"
    # The library and the tool in one package, the development files in the other.
    dpkg-deb -c "$runtime" | grep -q '/include/' && fail "headers in the runtime package"
    dpkg-deb -c "$dev" | grep -q 'libbraille\.so' && fail "the library in the dev package"
    sysroot=$work/root
    dpkg-deb -x "$runtime" "$sysroot"
    dpkg-deb -x "$dev" "$sysroot"
    prefix=$sysroot/usr
    ;;
  *)
    fail "mode must be install or deb"
    ;;
esac

# Exactly the public headers, in one folder.
headers=$(cd "$prefix/include" && find . -type f | sort | tr '\n' ' ')
[[ $headers == "./libbraille/BrailleExport.h ./libbraille/BrailleTrans.h ./libbraille/brailleWrapper.h ./libbraille/libbraille.h ./libbraille/utf8Decoder.h " ]] ||
  fail "installed headers: $headers"
lib=$(find "$prefix" -name libbraille.so)
[[ -n $lib ]] || fail "no libbraille.so under $prefix"
libdir=$(dirname "$lib")
[[ $(readelf -d "$lib" | grep SONAME) == *'[libbraille.so]'* ]] || fail "soname"

# The program's expected output.
expect_c="version $version
code AE F3 B5 AE 20 26 20 C0 C1
display .s5. 0& #ab
back 점자 and 12
handle $version ⠨⠎⠢⠨⠀⠴⠯⠀⠼⠁⠃"
expect_cpp="version $version
display .s5."

# pkg-config, as a user calls it (a staged root through pkg-config's sysroot).
pcfile=$(find "$prefix" -name libbraille.pc)
[[ -n $pcfile ]] || fail "no libbraille.pc under $prefix"
export PKG_CONFIG_LIBDIR=$(dirname "$pcfile")
if [[ -n $sysroot ]]; then export PKG_CONFIG_SYSROOT_DIR=$sysroot; fi
[[ $(pkg-config --modversion libbraille) == "$version" ]] || fail "pkg-config --modversion"
mkdir -p "$work/pc"
cp "$here/consumer.c" "$work/pc/"
# shellcheck disable=SC2046
"$cc" -Wall -Wextra -Werror -o "$work/pc/consumer" "$work/pc/consumer.c" \
  $(pkg-config --cflags --libs libbraille)
out=$(LD_LIBRARY_PATH=$libdir "$work/pc/consumer") || fail "pkg-config program failed"
[[ $out == "$expect_c" ]] || fail "pkg-config program printed: $out"
unset PKG_CONFIG_LIBDIR PKG_CONFIG_SYSROOT_DIR

# A CMake project with find_package.
mkdir -p "$work/cmake-src"
cp "$here/CMakeLists.txt" "$here/consumer.c" "$here/consumer.cpp" "$work/cmake-src/"
cmake -S "$work/cmake-src" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
  >"$work/cmake.log" 2>&1 || { cat "$work/cmake.log"; fail "configuring the CMake project"; }
grep -q "libbraille $version from $prefix/" "$work/cmake.log" || fail "find_package found another libbraille"
cmake --build "$work/cmake-build" >"$work/cmake-build.log" 2>&1 ||
  { cat "$work/cmake-build.log"; fail "building the CMake project"; }
out=$(LD_LIBRARY_PATH=$libdir "$work/cmake-build/consumer_c") || fail "CMake C program failed"
[[ $out == "$expect_c" ]] || fail "CMake C program printed: $out"
out=$(LD_LIBRARY_PATH=$libdir "$work/cmake-build/consumer_cpp") || fail "CMake C++ program failed"
[[ $out == "$expect_cpp" ]] || fail "CMake C++ program printed: $out"

# The command.
[[ $("$prefix/bin/braille" --version) == "braille (libbraille) $version" ]] || fail "braille --version"
[[ $("$prefix/bin/braille" forward 점자) == "⠨⠎⠢⠨" ]] || fail "braille forward"

# The Python package, imported from a scratch directory: it loads the library installed beside it.
python=${PYTHON:-/usr/bin/python3}
package=$(find "$prefix" -path '*/libbraille/__init__.py')
[[ -n $package ]] || fail "no Python package under $prefix"
site=$(dirname "$(dirname "$package")")
scratch=$(mktemp -d "$work/python.XXXXXX")
out=$(cd "$scratch" && env -u LIBBRAILLE_LIBRARY PYTHONPATH="$site" PYTHONDONTWRITEBYTECODE=1 \
  "$python" -c '
import os, libbraille
print(libbraille.Translator().cells("점자"), libbraille.__version__)
print(os.path.realpath(libbraille.library_path))
print(*sorted({l.split()[-1] for l in open("/proc/self/maps") if l.rstrip().endswith("/libbraille.so")}))
') || fail "importing the Python package failed"
real=$(realpath "$lib")
[[ $out == "⠨⠎⠢⠨ $version
$real
$real" ]] || fail "the Python package printed: $out"

echo "check-install: $mode: $prefix serves pkg-config, find_package, the braille command and Python"

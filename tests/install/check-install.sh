#!/usr/bin/env bash
# Installs the built tree, or unpacks its Debian packages, into a scratch root and builds and runs
# programs against those files alone: a C program with pkg-config's flags, and a CMake project
# (C and C++) with find_package(libbraille). Also runs the installed braille command, finds its
# manual page and imports the installed Python package.
#   check-install.sh install|deb|device BUILD_DIR WORK_DIR VERSION
# install and deb check the library's layout that BUILD_DIR was configured with
# (BRAILLE_VERSIONED_SONAME: libbraille.so.VERSION, the soname link libbraille.so.MAJOR and the
# link libbraille.so, which the packages split between libbraille and libbraille-dev; or the one
# file libbraille.so). device configures and builds a copy of BUILD_DIR's sources in WORK_DIR with
# the option off, as on the device, and checks its install.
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

major=${version%%.*}
if [[ $mode == device ]]; then
  # A build of the library and the command alone, with the device's layout.
  source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
  cmake -S "$source_dir" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DBRAILLE_VERSIONED_SONAME=OFF \
    -DBRAILLE_BUILD_TESTS=OFF -DBRAILLE_BUILD_BENCH=OFF -DBRAILLE_WITH_LIBLOG=OFF \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; fail "configuring the device layout's build"; }
  cmake --build "$work/build" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-4}" --target braille braille_tool \
    >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "building the device layout"; }
  build=$work/build
fi
versioned=$(sed -n 's/^BRAILLE_VERSIONED_SONAME:BOOL=//p' "$build/CMakeCache.txt")
[[ $versioned == ON || $versioned == OFF ]] || fail "$build has no BRAILLE_VERSIONED_SONAME"
if [[ $versioned == ON ]]; then
  soname=libbraille.so.$major
else
  soname=libbraille.so
fi

case $mode in
  install | device)
    prefix=$work/prefix
    cmake --install "$build" --prefix "$prefix" >"$work/install.log"
    sysroot=
    ;;
  deb)
    [[ $versioned == ON ]] || fail "the packages need a build with BRAILLE_VERSIONED_SONAME=ON"
    "$root/tools/package.sh" --from "$build" "$work/debs" >"$work/package.log"
    runtime=$(ls "$work"/debs/libbraille_"$version"_*.deb)
    dev=$(ls "$work"/debs/libbraille-dev_"$version"_*.deb)
    [[ $(dpkg-deb -f "$runtime" Package) == libbraille ]] || fail "runtime package name"
    [[ $(dpkg-deb -f "$dev" Package) == libbraille-dev ]] || fail "dev package name"
    [[ $(dpkg-deb -f "$dev" Depends) == "libbraille (= $version)" ]] || fail "dev package depends"
    depends=$(dpkg-deb -f "$runtime" Depends)
    [[ $depends == *libc6* ]] || fail "runtime package depends on no libc6: $depends"
    [[ $depends == python3,* ]] || fail "runtime package does not depend on python3: $depends"
    # The library, the tool and its manual page in one package, the development files in the
    # other; the link libbraille.so, which only the linker uses, with the development files.
    dpkg-deb -c "$runtime" | grep -q '/include/' && fail "headers in the runtime package"
    files() { dpkg-deb -c "$1" | sed -n 's,.* \./\([^ ]*\).*,\1,p' | grep "$2" | LC_ALL=C sort | tr '\n' ' '; }
    libs() { dpkg-deb -c "$1" | sed -n 's,.* \./[^ ]*/\(libbraille\.so[^ ]*\).*,\1,p' | LC_ALL=C sort | tr '\n' ' '; }
    [[ $(libs "$runtime") == "libbraille.so.$major libbraille.so.$version " ]] ||
      fail "the runtime package's libraries: $(libs "$runtime")"
    [[ $(libs "$dev") == "libbraille.so " ]] || fail "the dev package's libraries: $(libs "$dev")"
    dpkg-deb -c "$dev" | grep -q 'libbraille\.so -> libbraille\.so\.'"$major"'$' ||
      fail "libbraille.so in the dev package is no link to libbraille.so.$major"
    [[ $(files "$runtime" 'man1/braille') == "usr/share/man/man1/braille.1.gz " ]] ||
      fail "no manual page in the runtime package"
    for package in "$runtime" "$dev"; do
      name=$(dpkg-deb -f "$package" Package)
      [[ $(files "$package" "usr/share/doc/$name/.") == "usr/share/doc/$name/changelog.gz usr/share/doc/$name/copyright " ]] ||
        fail "$name's documents: $(files "$package" "usr/share/doc/$name/.")"
    done
    sysroot=$work/root
    dpkg-deb -x "$runtime" "$sysroot"
    dpkg-deb -x "$dev" "$sysroot"
    prefix=$sysroot/usr
    ;;
  *)
    fail "mode must be install, deb or device"
    ;;
esac

# Exactly the public headers, in one folder.
headers=$(cd "$prefix/include" && find . -type f | sort | tr '\n' ' ')
[[ $headers == "./libbraille/BrailleExport.h ./libbraille/BrailleTrans.h ./libbraille/brailleWrapper.h ./libbraille/libbraille.h ./libbraille/utf8Decoder.h " ]] ||
  fail "installed headers: $headers"
# The library's files: libbraille.so.VERSION, libbraille.so.MAJOR -> it, libbraille.so ->
# libbraille.so.MAJOR; or libbraille.so alone. The command needs the library by its soname.
link=$(find "$prefix" -name libbraille.so)
[[ -n $link ]] || fail "no libbraille.so under $prefix"
libdir=$(dirname "$link")
layout=$(cd "$libdir" && find . -maxdepth 1 -name 'libbraille.so*' -printf '%f %y %l\n' | LC_ALL=C sort | tr '\n' ';')
if [[ $versioned == ON ]]; then
  lib=$libdir/libbraille.so.$version
  [[ $layout == "libbraille.so l libbraille.so.$major;libbraille.so.$major l libbraille.so.$version;libbraille.so.$version f ;" ]] ||
    fail "the library's files in $libdir: $layout"
else
  lib=$link
  [[ $layout == "libbraille.so f ;" ]] || fail "the library's files in $libdir: $layout"
fi
[[ $(readelf -d "$lib" | grep SONAME) == *"[$soname]"* ]] || fail "soname: $(readelf -d "$lib" | grep SONAME)"
readelf -d "$prefix/bin/braille" | grep -q "(NEEDED).*\[$soname\]" ||
  fail "the braille command does not need $soname"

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
# Its manual page, as man finds it.
[[ -f $prefix/share/man/man1/braille.1.gz ]] || fail "no manual page braille(1)"
if command -v man >/dev/null; then
  [[ $(man -M "$prefix/share/man" -w braille) == "$prefix/share/man/man1/braille.1.gz" ]] ||
    fail "man does not find braille(1)"
fi

# The Python package, imported from a scratch directory: it loads the library installed beside it.
python=${PYTHON:-/usr/bin/python3}
package=$(find "$prefix" -path '*/libbraille/__init__.py')
[[ -n $package ]] || fail "no Python package under $prefix"
site=$(dirname "$(dirname "$package")")
scratch=$(mktemp -d "$work/python.XXXXXX")
# It names the library by its soname, the file that the runtime package holds.
grep -q "\"[./]*[^\"]*/$soname\"" "$(dirname "$package")/_config.py" ||
  fail "_config.py does not name $soname: $(cat "$(dirname "$package")/_config.py")"
out=$(cd "$scratch" && env -u LIBBRAILLE_LIBRARY PYTHONPATH="$site" PYTHONDONTWRITEBYTECODE=1 \
  "$python" -c '
import os, re, libbraille
print(libbraille.Translator().cells("점자"), libbraille.__version__)
print(os.path.realpath(libbraille.library_path))
print(*sorted({l.split()[-1] for l in open("/proc/self/maps") if re.search(r"/libbraille\.so[.0-9]*$", l)}))
') || fail "importing the Python package failed"
real=$(realpath "$lib")
[[ $out == "⠨⠎⠢⠨ $version
$real
$real" ]] || fail "the Python package printed: $out"

echo "check-install: $mode ($soname): $prefix serves pkg-config, find_package, the braille command and Python"

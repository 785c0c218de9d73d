#!/usr/bin/env bash
# Builds the Debian packages with CPack: libbraille (the library libbraille.so.1, the braille
# command and its manual page, the Python package) and libbraille-dev (the headers, the link
# libbraille.so, libbraille.pc and the CMake package). Each carries its copyright file and a
# changelog made from CHANGELOG.md, which must have an entry for the project's version.
#   tools/package.sh [--from BUILD_DIR | --build BUILD_DIR] [OUTPUT_DIR]
# Without --from it configures a Release build for the prefix /usr in build-package/ (or in
# BUILD_DIR with --build; the library logs to standard error there, not through Android's
# liblog) and builds the library and the command with CMAKE_BUILD_PARALLEL_LEVEL jobs (default:
# every processor); with --from it packages that build as it was configured. The packages go to
# OUTPUT_DIR (default BUILD_DIR/debs); their paths are printed, one per line.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage="usage: tools/package.sh [--from BUILD_DIR | --build BUILD_DIR] [OUTPUT_DIR]"
from=
build=$root/build-package
if [[ ${1:-} == --from || ${1:-} == --build ]]; then
  [[ $# -ge 2 ]] || { echo "$usage" >&2; exit 64; }
  if [[ $1 == --from ]]; then
    from=$(cd "$2" && pwd)
    build=$from
  else
    mkdir -p "$2"
    build=$(cd "$2" && pwd)
  fi
  shift 2
fi
out=${1:-$build/debs}

command -v dpkg-shlibdeps >/dev/null || {
  echo "package: dpkg-shlibdeps is missing (Debian's dpkg-dev; tools/setup.sh installs it)" >&2
  exit 1
}

if [[ -z $from ]]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DBRAILLE_BUILD_TESTS=OFF -DBRAILLE_BUILD_BENCH=OFF -DBRAILLE_WITH_LIBLOG=OFF >/dev/null
  cmake --build "$build" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target braille braille_tool \
    >/dev/null
fi
[[ -f $build/CPackConfig.cmake ]] || { echo "package: $build is not a configured build" >&2; exit 1; }

mkdir -p "$out"
rm -f "$out"/libbraille*.deb
log=$out/cpack.log
if ! (cd "$out" && cpack -G DEB -B "$out" --config "$build/CPackConfig.cmake") >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
rm -rf "$out/_CPack_Packages"
ls "$out"/libbraille*.deb

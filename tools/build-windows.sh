#!/usr/bin/env bash
# Builds the Windows recovery program TactivoMirenRecovery.exe (and its tests) with mingw-w64:
#   tools/build-windows.sh [BUILD_DIR]        (default: build-windows in the repository)
# Installs the cross compiler with apt-get when it is missing (as root). The build log goes to
# BUILD_DIR/build.log; the last line printed is the program's absolute path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-windows}
mkdir -p "$build"
build=$(cd "$build" && pwd)

missing=()
command -v x86_64-w64-mingw32-g++ >/dev/null || missing+=(g++-mingw-w64-x86-64)
command -v x86_64-w64-mingw32-windres >/dev/null || missing+=(binutils-mingw-w64-x86-64)
if ((${#missing[@]} > 0)); then
  . "$root/tools/apt-install.sh"
  apt_install build-windows "${missing[@]}" || exit 1
fi

config=()
[[ -f $build/CMakeCache.txt ]] || config+=(-DCMAKE_BUILD_TYPE=Release)
if ! { cmake -S "$root/recover" -B "$build" \
         -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" "${config[@]}" &&
       cmake --build "$build" -j"$(nproc)"; } >"$build/build.log" 2>&1; then
  tail -n 40 "$build/build.log" >&2
  echo "build-windows: build failed ($build/build.log)" >&2
  exit 1
fi
grep -E 'warning:' "$build/build.log" | sort -u | head -n 20 >&2 || true

exe=$build/TactivoMirenRecovery.exe
if [[ ! -f $exe ]]; then
  echo "build-windows: $exe was not built" >&2
  exit 1
fi
echo "$exe"

#!/usr/bin/env bash
# Builds the Windows recovery program and its tests (tools/build-windows.sh) and runs the tests
# under wine, in a wine prefix kept in the build directory:
#   tools/test-windows.sh [BUILD_DIR]         (default: build-windows in the repository)
# Installs wine64 with apt-get when it is missing (as root). Prints the failed checks and the
# closing "N checks, M failed" line; exits non-zero on failure.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-windows}

exe=$("$root/tools/build-windows.sh" "$build" | tail -n 1) || exit 1
build=$(dirname "$exe")

find_wine() {
  local candidate
  for candidate in "$(command -v wine64 || true)" /usr/lib/wine/wine64 "$(command -v wine || true)"; do
    if [[ -n $candidate && -x $candidate ]]; then
      echo "$candidate"
      return 0
    fi
  done
  return 1
}

if ! wine=$(find_wine); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "test-windows: wine64 is missing; install as root: apt-get install wine64" >&2
    exit 1
  fi
  echo "test-windows: installing wine64" >&2
  apt-get update -qq >&2
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq wine64 >&2 || exit 1
  wine=$(find_wine) || { echo "test-windows: no wine after installing wine64" >&2; exit 1; }
fi

export WINEPREFIX=$build/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko prompts when the prefix is made
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  echo "test-windows: creating the wine prefix $WINEPREFIX" >&2
  "$wine" wineboot -i >/dev/null 2>&1
fi

log=$build/test.log
timeout 150 "$wine" "$build/recover_win_tests.exe" >"$log" 2>&1
rc=$?
grep -E '^(FAILED|    in )' "$log"
last=$(grep -E '^[0-9]+ checks, [0-9]+ failed' "$log" | tail -n 1)
if [[ -z $last ]]; then
  tail -n 20 "$log"
  echo "test-windows: the test program ended without its count (exit code $rc, $log)"
  exit 1
fi
echo "$last"
exit $rc

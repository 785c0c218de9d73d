#!/usr/bin/env bash
# Builds the Windows recovery program and its tests (tools/build-windows.sh) and runs them under
# wine, in a wine prefix kept in the build directory: recover_win_tests.exe (the Win32 services,
# the resources), then recover_dialog_test.exe (the dialog driven end to end) on a virtual X
# display (xvfb-run):
#   tools/test-windows.sh [BUILD_DIR]         (default: build-windows in the repository)
# Installs wine64 and xvfb with apt-get when they are missing (as root). Prints the failed
# checks and each program's closing "N checks, M failed" line; exits non-zero on a failure.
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

. "$root/tools/apt-install.sh"
if ! wine=$(find_wine); then
  apt_install test-windows wine64 || exit 1
  wine=$(find_wine) || { echo "test-windows: no wine after installing wine64" >&2; exit 1; }
fi

# Wine here has no preloader: with address-space randomisation on, about one process start in a
# few thousand fails. Every wine process runs without it.
norandom=(setarch "$(uname -m)" -R)

export WINEPREFIX=$build/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko prompts when the prefix is made
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  echo "test-windows: creating the wine prefix $WINEPREFIX" >&2
  "${norandom[@]}" "$wine" wineboot -i >/dev/null 2>&1
fi

# run_tests NAME LOG SECONDS COMMAND...: runs a test program, prints its failed checks and its
# closing count; fails when it fails or ends without its count.
run_tests() {
  local name=$1 log=$2 limit=$3
  shift 3
  timeout "$limit" "$@" >"$log" 2>&1
  local rc=$?
  grep -E '^(FAILED|    in )' "$log"
  local last
  last=$(grep -E '^[0-9]+ checks, [0-9]+ failed' "$log" | tail -n 1)
  if [[ -z $last ]]; then
    tail -n 20 "$log"
    echo "test-windows: $name ended without its count (exit code $rc, $log)"
    return 1
  fi
  echo "$last ($name)"
  return $rc
}

status=0
run_tests recover_win_tests "$build/test.log" 150 "${norandom[@]}" "$wine" \
  "$build/recover_win_tests.exe" || status=1

if ! command -v xvfb-run >/dev/null; then
  apt_install test-windows xvfb xauth || exit 1
fi
wineserver=$(dirname "$wine")/wineserver
[[ -x $wineserver ]] || wineserver=$(command -v wineserver || echo wineserver)
# A wine server still running from above has its desktop without a display: wait until it ends.
timeout 20 "$wineserver" -w
# Without a window manager, wine waits two seconds for every window of a managed one to close;
# the program's windows are not handed to one.
if ! grep -q 'AppDefaults\\\\TactivoMirenRecovery.exe\\\\X11 Driver' "$WINEPREFIX/user.reg"; then
  "${norandom[@]}" "$wine" reg add 'HKCU\Software\Wine\AppDefaults\TactivoMirenRecovery.exe\X11 Driver' \
    /v Managed /d N /f >/dev/null 2>&1
  timeout 20 "$wineserver" -w
fi
# The server ends with the display, so that the next run of the prefix does not find it
# without one.
run_tests recover_dialog_test "$build/dialog-test.log" 90 "${norandom[@]}" \
  xvfb-run -a -s "-screen 0 1024x768x24" \
  sh -c '"$1" "$2"; rc=$?; timeout 20 "$3" -w; exit $rc' sh \
  "$wine" "$build/recover_dialog_test.exe" "$wineserver" || status=1
exit $status

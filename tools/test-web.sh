#!/usr/bin/env bash
# The browser page's tests: the WebAssembly build (tools/build-web.sh), then the page driven in
# headless Chromium (Debian's chromium and chromium-driver, through python3-selenium; axe-core
# from npm checks its accessibility) and checked against the native library and the braille
# command of a native build:
#   tools/test-web.sh [NATIVE_BUILD_DIR]      (default: build in the repository)
# Installs what is missing with apt-get (as root). The log goes to build-web/test.log; prints
# pytest's closing line (or what failed).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
native=${1:-$root/build}
web_build=$root/build-web

"$root/tools/build-web.sh" "$web_build" || exit 1

missing=()
[[ -x /usr/bin/chromium ]] || missing+=(chromium)
[[ -x /usr/bin/chromedriver ]] || missing+=(chromium-driver)
/usr/bin/python3 -c 'import selenium' 2>/dev/null || missing+=(python3-selenium)
/usr/bin/python3 -c 'import pytest' 2>/dev/null || missing+=(python3-pytest)
# npm fetches axe-core; Debian's brings its Node.js, on which the module's Node tests run.
command -v npm >/dev/null || missing+=(npm)
if ((${#missing[@]} > 0)); then
  . "$root/tools/apt-install.sh"
  apt_install test-web --no-install-recommends "${missing[@]}" || exit 1
fi

# axe-core, the accessibility checker, from the npm registry at the version the lock file pins.
if [[ ! -f $root/tests/web/node_modules/axe-core/axe.min.js ]]; then
  if ! (cd "$root/tests/web" && npm ci --no-audit --no-fund --loglevel=error) >&2; then
    echo "test-web: npm ci in tests/web failed (axe-core from the npm registry)" >&2
    exit 1
  fi
fi

for f in "$native/libbraille.so" "$native/braille"; do
  if [[ ! -f $f ]]; then
    echo "test-web: $f is missing: build the native library first" >&2
    exit 1
  fi
done

LIBBRAILLE_LIBRARY=$native/libbraille.so BRAILLE_TOOL=$native/braille \
  /usr/bin/python3 -m pytest -q -p no:cacheprovider "$root/tests/web" >"$web_build/test.log" 2>&1
rc=$?
if [[ $rc -ne 0 ]]; then
  tail -n 80 "$web_build/test.log"
else
  tail -n 1 "$web_build/test.log"
fi
exit $rc

#!/usr/bin/env bash
# The README's picture of the braille page: builds the page (tools/build-web.sh) and takes a
# screenshot of it in headless Chromium with a sample text:
#   tools/web-screenshot.sh [OUT.png]         (default: docs/images/web-page.png)
# Installs a Korean font (fonts-nanum) with apt-get when none is there (as root).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/docs/images/web-page.png}

if [[ -z $(fc-list :lang=ko 2>/dev/null) ]]; then
  if [[ $(id -u) -ne 0 ]]; then
    echo "web-screenshot: no Korean font; install as root: apt-get install fonts-nanum" >&2
    exit 1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends fonts-nanum >&2
fi
"$root/tools/build-web.sh" >/dev/null
mkdir -p "$(dirname "$out")"
/usr/bin/python3 "$root/tests/web/browser.py" screenshot "$out"
echo "web-screenshot: $out"

#!/usr/bin/env bash
# Builds the library and forward-translates a line of text (the arguments, or a sample).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
cmake -S "$root" -B "$root/build" >/dev/null
cmake --build "$root/build" --target braille_demo -j"$(nproc)" >/dev/null
exec "$root/build/braille_demo" "$@"

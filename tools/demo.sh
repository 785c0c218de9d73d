#!/usr/bin/env bash
# Builds the library and the braille command, then runs the command: with no arguments every
# stage of each line of the bundled sample text, else with the arguments given.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
cmake -S "$root" -B "$root/build" >/dev/null
cmake --build "$root/build" --target braille_tool braille_harness -j"$(nproc)" >/dev/null
if [ $# -eq 0 ]; then
    set -- stages -i "$root/tools/modern.txt"
fi
exec "$root/build/braille" "$@"

#!/usr/bin/env bash
# Installs what the build needs (tools/setup.sh build), builds the library and the braille
# command in build/, then runs the command: with no arguments every stage of each line of the
# bundled sample text, else with the arguments given. The build's log is build/demo.log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh" build
mkdir -p "$root/build"
log=$root/build/demo.log
if ! { cmake -S "$root" -B "$root/build" &&
  cmake --build "$root/build" --target braille_tool -j"$(nproc)"; } >"$log" 2>&1; then
  tail -n 30 "$log" >&2
  echo "demo: the build failed ($log)" >&2
  exit 1
fi
if [ $# -eq 0 ]; then
  set -- stages -i "$root/tools/modern.txt"
fi
exec "$root/build/braille" "$@"

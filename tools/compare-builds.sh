#!/usr/bin/env bash
# Compares what the library of the working tree gives with what the library of an earlier
# revision gives, for every input of tools/compare-outputs.py (about 1.5 million calls): a
# change meant to leave the output alone (an optimization, a refactoring) must pass it.
#   tools/compare-builds.sh [--all] [REV]     REV defaults to HEAD
# Both libraries are built in Release: the working tree in build-compare/, REV in a temporary
# worktree. Exits 1 on a difference, printing the first one; with --all it lists every change
# instead (tools/compare-diff.py): for display reading and word wrap each change of cells with
# its count and example codes, and the calls of other kinds (the calls in full are kept in
# build-compare/base.full and new.full).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
all=0
if [ "${1:-}" = --all ]; then all=1; shift; fi
rev=${1:-HEAD}
work=$(mktemp -d)
trap 'git -C "$root" worktree remove --force "$work/base" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

build() {  # SOURCE BUILD_DIR
  cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DBRAILLE_BUILD_TESTS=OFF \
    -DBRAILLE_BUILD_BENCH=OFF -DBRAILLE_WITH_LIBLOG=OFF >/dev/null
  cmake --build "$2" --target braille -j"$(nproc)" >/dev/null
}

git -C "$root" worktree add --detach "$work/base" "$rev" >/dev/null 2>&1
echo "compare: building $rev and the working tree"
build "$work/base" "$work/build-base" &
build "$root" "$root/build-compare"
wait $!
echo "compare: running both"
python3 "$root/tools/compare-outputs.py" "$work/build-base/libbraille.so" "$work/base.out" 2>/dev/null &
python3 "$root/tools/compare-outputs.py" "$root/build-compare/libbraille.so" "$work/new.out" 2>/dev/null
wait $!
if cmp -s "$work/base.out" "$work/new.out"; then
  echo "compare: the same output for $(wc -l <"$work/new.out") calls"
  exit 0
fi
if [ $all -eq 1 ]; then
  keep=$root/build-compare
  python3 "$root/tools/compare-diff.py" "$work/base.out" "$work/new.out" "$work/calls"
  python3 "$root/tools/compare-outputs.py" "$work/build-base/libbraille.so" "$keep/base.full" \
    --full "$work/calls" 2>/dev/null &
  python3 "$root/tools/compare-outputs.py" "$keep/libbraille.so" "$keep/new.full" \
    --full "$work/calls" 2>/dev/null
  wait $!
  python3 "$root/tools/compare-diff.py" --show "$keep/base.full" "$keep/new.full"
  exit 1
fi
# cmp exits 1 on a difference, which pipefail would make the script's end.
line=$({ cmp "$work/base.out" "$work/new.out" || true; } | sed -n 's/.* line \([0-9]*\)$/\1/p')
echo "compare: first difference at call $line"
echo "  $rev:          $(sed -n "${line}p" "$work/base.out" | cut -c1-300)"
echo "  working tree: $(sed -n "${line}p" "$work/new.out" | cut -c1-300)"
exit 1

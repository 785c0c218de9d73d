#!/usr/bin/env bash
# Runs every unit-test executable under valgrind memcheck, the programs they start (the braille
# command, the developer harness) included. Any memory error or leak fails the run.
#   tools/valgrind.sh [BUILD_DIR]      (default: build-valgrind under the repository)
# Takes a while (tens of minutes); not part of the test command. Log: BUILD_DIR/valgrind/*.log.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build-valgrind}
command -v valgrind >/dev/null || { echo "valgrind: not installed (apt-get install valgrind)" >&2; exit 1; }

mkdir -p "$dir/valgrind"
rm -f "$dir"/valgrind/*
if ! { cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRAILLE_BUILD_BENCH=OFF &&
       cmake --build "$dir" -j"$(nproc)"; } >"$dir/build.log" 2>&1; then
  tail -n 40 "$dir/build.log"
  echo "build failed ($dir/build.log)"
  exit 1
fi

# Children are traced, but not the system's programs (sh, gzip) the tests also start.
vg=(valgrind --tool=memcheck --error-exitcode=99 --leak-check=full --show-leak-kinds=definite,indirect
    --errors-for-leak-kinds=definite,indirect --track-origins=yes --fair-sched=yes --trace-children=yes
    "--suppressions=$root/tools/valgrind.supp"
    "--trace-children-skip=/bin/*,/usr/bin/*,/usr/sbin/*,*/sh")
# Left out: the recovery tool's descriptor-leak test, which would count valgrind's own
# descriptors (they stay open in the programs it starts untraced), and its test of a progress
# animation timed by the wall clock, which valgrind slows down by more than its margin.
export GTEST_FILTER=-PosixRunCommand.NoDescriptorLeaksIntoChildrenOrStaysOpen:PosixRecovery.SlowSystemStepClimbsOnTheClockThenShowsTheEnd
status=0
pids=()
names=()
for exe in "$dir"/tests/test_* "$dir"/tests/recover/test_*; do
  [ -x "$exe" ] && [ -f "$exe" ] || continue
  name=$(basename "$exe")
  (cd "$dir/tests" && "${vg[@]}" --log-file="$dir/valgrind/$name.%p.log" "$exe" \
     >"$dir/valgrind/$name.out" 2>&1) &
  pids+=($!)
  names+=("$name")
done
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "${names[$i]}: clean ($(grep -E '^\[  PASSED  \]' "$dir/valgrind/${names[$i]}.out"))"
  else
    echo "${names[$i]}: FAILED (see $dir/valgrind/${names[$i]}.*)"
    status=1
  fi
done
# Reports of traced children (the programs the tests start) that ended with errors.
if grep -l -E 'ERROR SUMMARY: [1-9]|definitely lost: [1-9]|indirectly lost: [1-9]' "$dir"/valgrind/*.log 2>/dev/null; then
  status=1
fi
[ $status -eq 0 ] && echo "valgrind memcheck: every test executable clean" || echo "valgrind memcheck: FAILED"
exit $status

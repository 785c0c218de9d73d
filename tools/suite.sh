# Sourced by the test scripts. run_suite NAME BUILD_DIR [CMAKE_ARGS...] configures and builds
# the project in BUILD_DIR and runs its tests with CTest, logging to BUILD_DIR/build.log and
# test.log, and prints the build's warnings and CTest's closing lines (or what failed).
# SUITE_TARGET names the targets to build (separated by blanks), SUITE_TESTS a CTest -R pattern.
# Needs root (the repository) set.
run_suite() {
  local name=$1 dir=$2 jobs
  shift 2
  jobs=$(nproc)
  local build=(--build "$dir" -j"$jobs") select=()
  # shellcheck disable=SC2206 # one word per target
  [ -n "${SUITE_TARGET:-}" ] && build+=(--target $SUITE_TARGET)
  [ -n "${SUITE_TESTS:-}" ] && select=(-R "$SUITE_TESTS")
  echo "== $name"
  mkdir -p "$dir"
  if ! { cmake -S "$root" -B "$dir" "$@" && cmake "${build[@]}"; } >"$dir/build.log" 2>&1; then
    tail -n 40 "$dir/build.log"
    echo "build failed ($dir/build.log)"
    return 1
  fi
  grep -E 'warning:' "$dir/build.log" | sort -u | head -n 20
  (cd "$dir" && ctest -j"$jobs" --output-on-failure --timeout 300 "${select[@]}") \
    >"$dir/test.log" 2>&1
  local rc=$?
  if [ $rc -ne 0 ]; then
    grep -v -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed' "$dir/test.log" | tail -n 200
  else
    grep -E '^The following tests did not run|\((Skipped|Disabled)\)$|tests passed, |^Total Test' \
      "$dir/test.log"
  fi
  return $rc
}

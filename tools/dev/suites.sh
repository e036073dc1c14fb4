# Runs the test command's suites through ctest: one short line each as it goes, the full output
# in a log file under build/logs/, the log of a failing suite printed, and one closing line for
# the whole run. The counts are read from the JUnit file each run writes: passed, failed and
# skipped apart. The test command installs every tool the suites use, and says so to the tests:
# a check that would skip for want of one of them fails instead.

SUITE_LOGS="${SUITE_LOGS:-build/logs}"
SUITES_PASSED=0
SUITES_FAILED=0
SUITES_SKIPPED=0
SUITES_CHECKS_SKIPPED=0

# run_suite NAME PRESET [CTEST OPTIONS...]: the tests of a ctest test preset (e.g. -L unit).
run_suite() {
  local name=$1 preset=$2; shift 2
  mkdir -p "$SUITE_LOGS"
  # ctest takes a relative JUnit path from the build folder.
  local log="$SUITE_LOGS/$name.log" results start=$SECONDS status=0
  results="$(realpath -m "$SUITE_LOGS/$name.xml")"
  rm -f "$results"
  # The whole output of passed tests too, where checks skipped inside them are told.
  KELMORAN_TOOLS_INSTALLED=1 ctest --preset "$preset" -j"$(nproc)" --output-junit "$results" \
    --test-output-size-passed 1048576 "$@" >"$log" 2>&1 </dev/null || status=$?
  local passed=0 failed=0 skipped=0 checks_skipped=0
  if [ -f "$results" ]; then
    read -r passed failed skipped checks_skipped < <(python3 tools/dev/ctest_results.py "$results")
  fi
  # ctest failing with no failed test still failed: no test found, or no results written.
  if [ "$status" -ne 0 ] && [ "$failed" -eq 0 ]; then failed=1; fi
  SUITES_PASSED=$((SUITES_PASSED + passed))
  SUITES_FAILED=$((SUITES_FAILED + failed))
  SUITES_SKIPPED=$((SUITES_SKIPPED + skipped))
  SUITES_CHECKS_SKIPPED=$((SUITES_CHECKS_SKIPPED + checks_skipped))
  printf '%-22s %4d s  %-34s %4d passed, %d failed, %d skipped%s\n' "$name" $((SECONDS - start)) \
    "($log)" "$passed" "$failed" "$skipped" \
    "$([ "$checks_skipped" -eq 0 ] || echo " ($checks_skipped checks of passed tests skipped)")"
  if [ "$failed" -ne 0 ]; then
    echo "---- $log ----"; cat "$log"; echo "---- end of $log ----"
  fi
}

# run_step NAME COMMAND...: a step that is not itself a test (a build): a line when it is done;
# if it fails, its log and one failure for the run.
run_step() {
  local name=$1; shift
  mkdir -p "$SUITE_LOGS"
  local log="$SUITE_LOGS/$name.log" start=$SECONDS
  if "$@" >"$log" 2>&1 </dev/null; then
    printf '%-22s done  %4d s  (%s)\n' "$name" $((SECONDS - start)) "$log"
    return 0
  fi
  SUITES_FAILED=$((SUITES_FAILED + 1))
  printf '%-22s FAILED  %4d s  (%s)\n' "$name" $((SECONDS - start)) "$log"
  echo "---- $log ----"; cat "$log"; echo "---- end of $log ----"
  return 1
}

# The closing line of the run; the exit status says whether anything failed.
finish_suites() {
  if [ "$SUITES_CHECKS_SKIPPED" -ne 0 ]; then
    echo "$SUITES_CHECKS_SKIPPED checks skipped inside passed tests (each suite's log says which)"
  fi
  echo "$SUITES_PASSED passed, $SUITES_FAILED failed, $SUITES_SKIPPED skipped"
  [ "$SUITES_FAILED" -eq 0 ]
}

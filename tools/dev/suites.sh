# Runs the test command's suites: one short line each as it goes, the full output in a log file
# under build/logs/, the log of a failing suite printed, and one closing line for the whole run.

SUITE_LOGS="${SUITE_LOGS:-build/logs}"
SUITES_PASSED=0
SUITES_FAILED=0

# Tests counted in a suite's log: ctest's summary, GoogleTest's, or a closing "N passed, N failed";
# failing that, the suite counts as one test that passed or failed with its exit status.
count_tests() {
  local log=$1 status=$2 line
  line="$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1)"
  if [ -n "$line" ]; then
    local failed total
    failed="$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")"
    total="$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")"
    echo "$((total - failed)) $failed"; return
  fi
  if grep -qE '^\[==========\] [0-9]+ tests? from .* ran\.' "$log"; then
    local passed failed
    passed="$(grep -E '^\[  PASSED  \] [0-9]+ test' "$log" | tail -1 | grep -oE '[0-9]+' | head -1)"
    failed="$(grep -E '^\[  FAILED  \] [0-9]+ test' "$log" | tail -1 | grep -oE '[0-9]+' | head -1)"
    echo "${passed:-0} ${failed:-0}"; return
  fi
  line="$(grep -E '^([A-Za-z]+: )?[0-9]+ passed, [0-9]+ failed' "$log" | tail -1)"
  if [ -n "$line" ]; then
    sed -E 's/^([A-Za-z]+: )?([0-9]+) passed, ([0-9]+) failed.*/\2 \3/' <<<"$line"; return
  fi
  if [ "$status" -eq 0 ]; then echo "1 0"; else echo "0 1"; fi
}

# run_suite NAME COMMAND...: runs the command with its output in $SUITE_LOGS/NAME.log.
run_suite() {
  local name=$1; shift
  mkdir -p "$SUITE_LOGS"
  local log="$SUITE_LOGS/$name.log" start=$SECONDS status=0
  "$@" >"$log" 2>&1 </dev/null || status=$?
  local counts passed failed
  counts="$(count_tests "$log" "$status")"
  passed=${counts% *}; failed=${counts#* }
  # A command that failed with every counted test passing still failed (a build, a crash).
  if [ "$status" -ne 0 ] && [ "$failed" -eq 0 ]; then failed=1; fi
  SUITES_PASSED=$((SUITES_PASSED + passed))
  SUITES_FAILED=$((SUITES_FAILED + failed))
  printf '%-22s %4d passed, %d failed  %4d s  (%s)\n' "$name" "$passed" "$failed" \
    $((SECONDS - start)) "$log"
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
  echo "$SUITES_PASSED passed, $SUITES_FAILED failed"
  [ "$SUITES_FAILED" -eq 0 ]
}

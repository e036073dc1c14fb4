# kelmoran-replay: its handling of scripts, and the golden scenarios under replay/scenarios.
# Cross-built, it runs under the build's emulator (Wine) against the same expected outputs.
if(NOT TARGET kelmoran-replay)
  return()
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(KELMORAN_REPLAY_CHECK ${CMAKE_CURRENT_LIST_DIR}/replay/check_replay.py)
set(KELMORAN_REPLAY_RUNNER)
foreach(word IN LISTS CMAKE_CROSSCOMPILING_EMULATOR)
  list(APPEND KELMORAN_REPLAY_RUNNER --runner ${word})
endforeach()
set(KELMORAN_REPLAY_ARGS ${KELMORAN_REPLAY_RUNNER} $<TARGET_FILE:kelmoran-replay> ${PROJECT_SOURCE_DIR}/art)

set(KELMORAN_REPLAY_CHECKS errors basics)
file(GLOB KELMORAN_REPLAY_SCENARIOS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/replay/scenarios/*.script)
foreach(script IN LISTS KELMORAN_REPLAY_SCENARIOS)
  get_filename_component(name ${script} NAME_WE)
  list(APPEND KELMORAN_REPLAY_CHECKS scenario.${name})
endforeach()
foreach(check IN LISTS KELMORAN_REPLAY_CHECKS)
  string(REPLACE "." ";" words ${check})
  # The interpreter by its path: named as a target, it would be started through the Windows
  # build's emulator, and Wine starts a Linux program without waiting for its status.
  add_test(NAME replay.${check}
           COMMAND ${Python3_EXECUTABLE} -B ${KELMORAN_REPLAY_CHECK} ${KELMORAN_REPLAY_ARGS} ${words})
  set_tests_properties(replay.${check} PROPERTIES LABELS replay)
endforeach()

# A check that fails must fail its test, under the Windows build's emulator too: the status of
# every suite here depends on it. The check of a scenario whose expectation is wrong runs through
# the emulator and must fail at that expectation alone; a replay that did not really run (an
# emulator that only exits 0) fails it elsewhere.
add_test(NAME replay.a_failing_check_fails
         COMMAND ${Python3_EXECUTABLE} -B ${KELMORAN_REPLAY_CHECK} ${KELMORAN_REPLAY_ARGS}
                 a-failing-check)
set_tests_properties(replay.a_failing_check_fails PROPERTIES LABELS replay)

# kelmoran-replay: its handling of scripts, and the golden scenarios under replay/scenarios.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(KELMORAN_REPLAY_CHECK ${CMAKE_CURRENT_LIST_DIR}/replay/check_replay.py)
set(KELMORAN_REPLAY_ARGS $<TARGET_FILE:kelmoran-replay> ${PROJECT_SOURCE_DIR}/art)

add_test(NAME replay.errors COMMAND Python3::Interpreter ${KELMORAN_REPLAY_CHECK} ${KELMORAN_REPLAY_ARGS} errors)
add_test(NAME replay.basics COMMAND Python3::Interpreter ${KELMORAN_REPLAY_CHECK} ${KELMORAN_REPLAY_ARGS} basics)

file(GLOB KELMORAN_REPLAY_SCENARIOS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/replay/scenarios/*.script)
foreach(script IN LISTS KELMORAN_REPLAY_SCENARIOS)
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME replay.scenario.${name}
           COMMAND Python3::Interpreter ${KELMORAN_REPLAY_CHECK} ${KELMORAN_REPLAY_ARGS} scenario ${name})
endforeach()
get_property(KELMORAN_REPLAY_TESTS DIRECTORY PROPERTY TESTS)
list(FILTER KELMORAN_REPLAY_TESTS INCLUDE REGEX "^replay\\.")
set_tests_properties(${KELMORAN_REPLAY_TESTS} PROPERTIES LABELS replay)

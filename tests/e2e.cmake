# End-to-end: the real game in a private Xvfb, driven by xdotool; one test per check.
# KELMORAN_SCREENSHOT=path.png makes e2e.screenshot write its picture there.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(KELMORAN_E2E_DRIVER ${CMAKE_CURRENT_LIST_DIR}/e2e/kelmoran_e2e.py)
set(KELMORAN_E2E_REPLAY "")
if(TARGET kelmoran-replay)
  set(KELMORAN_E2E_REPLAY $<TARGET_FILE:kelmoran-replay>)
endif()

# Closes in a row in close_storm; the sanitizer build starts far more slowly.
set(KELMORAN_E2E_CLOSES 30)
set(KELMORAN_E2E_ENVIRONMENT "")
if(KELMORAN_SANITIZE)
  set(KELMORAN_E2E_CLOSES 10)
  set(KELMORAN_E2E_ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/e2e/lsan.supp:print_suppressions=0")
endif()

set(KELMORAN_E2E_CHECKS
    window_identity first_frame frames_match_replay hero_walks_right click_sends_teste
    overlay_follows_pointer close_window_exits_zero no_display_fails_clearly screenshot
    close_storm close_with_slow_second_connection forged_size_is_clamped
    keyboard_grab_stops_hero window_destroyed_by_another_program few_colour_displays storm)
foreach(check IN LISTS KELMORAN_E2E_CHECKS)
  add_test(NAME e2e.${check}
           COMMAND Python3::Interpreter -B ${KELMORAN_E2E_DRIVER}
                   --game $<TARGET_FILE:kelmoran> --replay "${KELMORAN_E2E_REPLAY}"
                   --art ${PROJECT_SOURCE_DIR}/art
                   --artifacts ${CMAKE_CURRENT_BINARY_DIR}/e2e-artifacts --check ${check}
                   --cycles ${KELMORAN_E2E_CLOSES})
  set_tests_properties(e2e.${check} PROPERTIES LABELS e2e TIMEOUT 180 SKIP_RETURN_CODE 77
                       ENVIRONMENT "${KELMORAN_E2E_ENVIRONMENT}")
endforeach()

# Closes a window as a window manager would; the package check uses it too.
find_package(X11)
if(NOT X11_FOUND)
  message(STATUS "End-to-end GoogleTest cases and the package check left out: they need X11")
  return()
endif()
add_executable(kelmoran-wm-delete-window ${CMAKE_CURRENT_LIST_DIR}/package/wm_delete_window.cpp)
target_link_libraries(kelmoran-wm-delete-window PRIVATE X11::X11 kelmoran_sanitizers)

# The real program under its own X server, or with no display at all: GoogleTest cases that start
# the built game, so they sit here with the other end-to-end checks rather than in the unit tests.
add_executable(kelmoran_e2e_tests ${CMAKE_CURRENT_LIST_DIR}/e2e/program_fault_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support/test_main.cpp)
target_link_libraries(kelmoran_e2e_tests PRIVATE GTest::gtest kelmoran_sanitizers)
add_dependencies(kelmoran_e2e_tests kelmoran kelmoran-wm-delete-window)
gtest_discover_tests(kelmoran_e2e_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS e2e TIMEOUT 180)

# End-to-end: the real game in a private Xvfb, driven by xdotool; one test per check of the
# driver's table that runs under this build's launcher: the program itself, or the Windows
# build's under Wine. KELMORAN_SCREENSHOT=path.png makes e2e.screenshot write its picture there.
if(EMSCRIPTEN)
  return()
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(KELMORAN_E2E_DRIVER ${CMAKE_CURRENT_LIST_DIR}/e2e/kelmoran_e2e.py)
set(KELMORAN_E2E_LAUNCHER --launcher native)
set(KELMORAN_E2E_PROPERTIES)
if(WIN32)
  # Each check binds a Wine server to its own X server: the checks take turns in a prefix apart
  # from the one the headless tests share.
  set(KELMORAN_E2E_LAUNCHER --launcher wine --wine-prefix ${PROJECT_BINARY_DIR}/wine-desktop)
  set(KELMORAN_E2E_PROPERTIES RESOURCE_LOCK wine-desktop)
endif()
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

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KELMORAN_E2E_DRIVER})
execute_process(COMMAND ${Python3_EXECUTABLE} -B ${KELMORAN_E2E_DRIVER} ${KELMORAN_E2E_LAUNCHER} --list
                OUTPUT_VARIABLE KELMORAN_E2E_CHECKS OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" KELMORAN_E2E_CHECKS "${KELMORAN_E2E_CHECKS}")
foreach(check IN LISTS KELMORAN_E2E_CHECKS)
  # A storm round takes far longer in the sanitizer build.
  if(KELMORAN_SANITIZE AND check STREQUAL "storm")
    continue()
  endif()
  # The interpreter by its path, not its target: see replay.cmake.
  add_test(NAME e2e.${check}
           COMMAND ${Python3_EXECUTABLE} -B ${KELMORAN_E2E_DRIVER} ${KELMORAN_E2E_LAUNCHER}
                   --game $<TARGET_FILE:kelmoran> --replay "${KELMORAN_E2E_REPLAY}"
                   --art ${PROJECT_SOURCE_DIR}/art
                   --artifacts ${CMAKE_CURRENT_BINARY_DIR}/e2e-artifacts --check ${check}
                   --cycles ${KELMORAN_E2E_CLOSES})
  set_tests_properties(e2e.${check} PROPERTIES LABELS e2e TIMEOUT 180 SKIP_RETURN_CODE 77
                       ENVIRONMENT "${KELMORAN_E2E_ENVIRONMENT}" ${KELMORAN_E2E_PROPERTIES})
endforeach()
if(CMAKE_CROSSCOMPILING)
  return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/package/wm_delete_window.cmake)
if(NOT TARGET kelmoran-wm-delete-window)
  message(STATUS "End-to-end GoogleTest cases left out: they need X11")
  return()
endif()

# The real program under its own X server, or with no display at all: GoogleTest cases that start
# the built game, so they sit here with the other end-to-end checks rather than in the unit tests.
add_executable(kelmoran_e2e_tests ${CMAKE_CURRENT_LIST_DIR}/e2e/program_fault_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support/test_main.cpp)
target_link_libraries(kelmoran_e2e_tests PRIVATE GTest::gtest kelmoran_sanitizers)
add_dependencies(kelmoran_e2e_tests kelmoran kelmoran-wm-delete-window)
gtest_discover_tests(kelmoran_e2e_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS e2e TIMEOUT 180)

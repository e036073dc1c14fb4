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
    close_storm forged_size_is_clamped keyboard_grab_stops_hero)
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

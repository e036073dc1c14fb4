# End-to-end on Wayland: the real game as a client of a private weston nested in a private Xvfb;
# one test per check. The sanitized game is checked end to end on X11 only: on Wayland, SDL,
# libdecor, libwayland-client and Mesa's drivers keep memory they never free at exit. Wayland is
# a Linux desktop's: the cross builds leave it out.
if(KELMORAN_SANITIZE OR CMAKE_CROSSCOMPILING)
  return()
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(KELMORAN_WAYLAND_E2E_REPLAY "")
if(TARGET kelmoran-replay)
  set(KELMORAN_WAYLAND_E2E_REPLAY $<TARGET_FILE:kelmoran-replay>)
endif()

# The compositor's close request comes from a module of ours.
set(KELMORAN_WESTON_CLOSE_KEY "")
find_package(PkgConfig)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(LIBWESTON IMPORTED_TARGET libweston-10 libweston-desktop-10)
endif()
if(LIBWESTON_FOUND)
  add_library(kelmoran-weston-close-key MODULE ${CMAKE_CURRENT_LIST_DIR}/e2e/weston_close_key.cpp)
  target_link_libraries(kelmoran-weston-close-key PRIVATE PkgConfig::LIBWESTON)
  set_target_properties(kelmoran-weston-close-key PROPERTIES PREFIX "")
  set(KELMORAN_WESTON_CLOSE_KEY $<TARGET_FILE:kelmoran-weston-close-key>)
else()
  message(STATUS "wayland-e2e.close_exits_zero skips: it needs libweston-10-dev")
endif()

set(KELMORAN_WAYLAND_E2E_CHECKS
    window_identity first_frame arrows_walk click_sends_teste close_exits_zero idle_cpu
    title_bar_at_start title_bar_after_focus_change arrows_walk_after_title_click
    minimize_restore_shows_right_picture)
foreach(check IN LISTS KELMORAN_WAYLAND_E2E_CHECKS)
  add_test(NAME wayland-e2e.${check}
           COMMAND Python3::Interpreter -B ${CMAKE_CURRENT_LIST_DIR}/e2e/kelmoran_wayland_e2e.py
                   --game $<TARGET_FILE:kelmoran> --replay "${KELMORAN_WAYLAND_E2E_REPLAY}"
                   --weston-module "${KELMORAN_WESTON_CLOSE_KEY}"
                   --art ${PROJECT_SOURCE_DIR}/art
                   --artifacts ${CMAKE_CURRENT_BINARY_DIR}/wayland-e2e-artifacts --check ${check})
  set_tests_properties(wayland-e2e.${check} PROPERTIES LABELS wayland-e2e TIMEOUT 180
                       SKIP_RETURN_CODE 77)
endforeach()

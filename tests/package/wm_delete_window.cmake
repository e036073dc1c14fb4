# kelmoran-wm-delete-window closes a window as a window manager would, for the end-to-end cases
# and the package check alike; whichever includes this first makes it. Without X11 it is not made.
include_guard(GLOBAL)
find_package(X11)
if(X11_FOUND)
  add_executable(kelmoran-wm-delete-window ${CMAKE_CURRENT_LIST_DIR}/wm_delete_window.cpp)
  target_link_libraries(kelmoran-wm-delete-window PRIVATE X11::X11 kelmoran_sanitizers)
endif()

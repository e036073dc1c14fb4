# The installable program: its Debian package, built with CPack (cmake/Packaging.cmake), unpacked
# into a scratch root and started there under its own X server, whose window it closes as a window
# manager would. Only the native Linux build makes the package.
if(CMAKE_CROSSCOMPILING)
  return()
endif()
include(${CMAKE_CURRENT_LIST_DIR}/package/wm_delete_window.cmake)
if(NOT TARGET kelmoran-wm-delete-window)
  message(STATUS "The package check left out: it needs X11")
  return()
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)

add_test(NAME package
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/package/check_package.py
    --cpack-config ${PROJECT_BINARY_DIR}/CPackConfig.cmake
    --art ${PROJECT_SOURCE_DIR}/art
    --close-window $<TARGET_FILE:kelmoran-wm-delete-window>
    --appstream-id ${KELMORAN_APPSTREAM_ID}
    --build-dir ${PROJECT_BINARY_DIR})
set_tests_properties(package PROPERTIES LABELS package TIMEOUT 600)

# The installable program: its Debian package, built with CPack, unpacked into a scratch root and
# started there under its own X server.
# It closes the window with the X11 helper that e2e.cmake builds.
if(NOT TARGET kelmoran-wm-delete-window)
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

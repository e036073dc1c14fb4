# The installable program: the window icon it carries, and its Debian package, built with CPack,
# unpacked into a scratch root and started there under its own X server.
target_sources(kelmoran_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/package/window_icon_test.cpp)

find_package(X11 REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_executable(kelmoran-wm-delete-window ${CMAKE_CURRENT_LIST_DIR}/package/wm_delete_window.cpp)
target_link_libraries(kelmoran-wm-delete-window PRIVATE X11::X11)

add_test(NAME package
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/package/check_package.py
    --cpack-config ${PROJECT_BINARY_DIR}/CPackConfig.cmake
    --art ${PROJECT_SOURCE_DIR}/art
    --close-window $<TARGET_FILE:kelmoran-wm-delete-window>
    --appstream-id ${KELMORAN_APPSTREAM_ID}
    --build-dir ${PROJECT_BINARY_DIR})
set_tests_properties(package PROPERTIES LABELS package TIMEOUT 600)

# kelmoran.exe as Windows shows it (a windowed program with the game's icon and its version),
# and the zip a Windows player unpacks (`cpack -G ZIP`): the program, a README and the licences.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(KELMORAN_WINDOWS_DIR ${PROJECT_SOURCE_DIR}/packaging/windows)
set(KELMORAN_WINDOWS_ICON ${PROJECT_BINARY_DIR}/kelmoran.ico)
set(KELMORAN_ICON_SOURCES ${PROJECT_SOURCE_DIR}/packaging/icons/kelmoran.bmp
    ${PROJECT_SOURCE_DIR}/packaging/icons/hicolor/128x128/apps/kelmoran.png)
add_custom_command(OUTPUT ${KELMORAN_WINDOWS_ICON}
  COMMAND Python3::Interpreter ${KELMORAN_WINDOWS_DIR}/make_icon.py ${KELMORAN_ICON_SOURCES}
          ${KELMORAN_WINDOWS_ICON}
  DEPENDS ${KELMORAN_WINDOWS_DIR}/make_icon.py ${KELMORAN_ICON_SOURCES}
  COMMENT "Making the Windows icon")
add_custom_target(kelmoran_windows_icon DEPENDS ${KELMORAN_WINDOWS_ICON})
configure_file(${KELMORAN_WINDOWS_DIR}/kelmoran.rc.in ${PROJECT_BINARY_DIR}/kelmoran.rc @ONLY)
get_target_property(KELMORAN_GAME_DIR kelmoran SOURCE_DIR)
set_source_files_properties(${PROJECT_BINARY_DIR}/kelmoran.rc DIRECTORY ${KELMORAN_GAME_DIR}
  PROPERTIES OBJECT_DEPENDS ${KELMORAN_WINDOWS_ICON})
target_sources(kelmoran PRIVATE ${PROJECT_BINARY_DIR}/kelmoran.rc)
add_dependencies(kelmoran kelmoran_windows_icon)
# The GUI subsystem: no console window opens beside the game's.
set_target_properties(kelmoran PROPERTIES WIN32_EXECUTABLE ON)

install(TARGETS kelmoran RUNTIME DESTINATION .)
install(FILES ${KELMORAN_WINDOWS_DIR}/README.txt DESTINATION .)
# The game's licence and the licence of the font its overlay glyphs come from.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${PROJECT_SOURCE_DIR}/src/game/LICENSE.DejaVu DESTINATION . RENAME LICENSE.DejaVu.txt)
find_file(KELMORAN_SDL_LICENCE NAMES LICENSE.txt
  PATHS ${SDL2_DIR}/../../../share/licenses/SDL2 ${SDL2_DIR}/../../licenses/SDL2
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(KELMORAN_SDL_LICENCE)
  install(FILES ${KELMORAN_SDL_LICENCE} DESTINATION . RENAME SDL2-LICENSE.txt)
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME kelmoran)
set(CPACK_PACKAGE_VENDOR "Kelmoran developers")
set(CPACK_PACKAGE_FILE_NAME kelmoran-${PROJECT_VERSION}-windows-x64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
include(CPack)

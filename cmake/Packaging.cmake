# What `cmake --install` puts under a prefix, and the Debian package made of it (`cpack -G DEB`).
include(GNUInstallDirs)

set(KELMORAN_APPSTREAM_ID org.example.kelmoran CACHE STRING
  "AppStream id (reverse DNS of the website)")
set(KELMORAN_WEBSITE https://kelmoran.example.org CACHE STRING
  "The project's website; the AppStream screenshot is docs/screenshot.png published there")

# Debug information stays in the build tree: an installed game is stripped whatever the build type.
if(CMAKE_STRIP)
  install(CODE "
    if(NOT CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\"
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/kelmoran\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endif()

install(FILES ${PROJECT_SOURCE_DIR}/packaging/kelmoran.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 64x64 128x128)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/hicolor/${size}/apps/kelmoran.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps)
endforeach()

configure_file(${PROJECT_SOURCE_DIR}/packaging/kelmoran.metainfo.xml.in
  ${PROJECT_BINARY_DIR}/${KELMORAN_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${KELMORAN_APPSTREAM_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Compressed without a name or time stamp, so the same page always makes the same bytes.
install(CODE "
  set(man_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man6\")
  file(MAKE_DIRECTORY \"\${man_dir}\")
  message(STATUS \"Installing: \${man_dir}/kelmoran.6.gz\")
  execute_process(COMMAND gzip -9nc \"${PROJECT_SOURCE_DIR}/packaging/kelmoran.6\"
    OUTPUT_FILE \"\${man_dir}/kelmoran.6.gz\" COMMAND_ERROR_IS_FATAL ANY)")

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/src/game/LICENSE.DejaVu
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kelmoran)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelmoran)
set(CPACK_PACKAGE_VENDOR "The Kelmoran developers")
set(CPACK_PACKAGE_CONTACT "Kelmoran developers <kelmoran@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small top-down tile-map walking game")
set(CPACK_PACKAGE_DESCRIPTION "A hero walks with the arrow keys over a desert framed by grass, past a
tree whose trunk blocks the way. A mouse click sends a white rabbit hopping
across the map, and walking into a rabbit removes it. An overlay shows the
cell under the mouse and whether it is blocked.")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KELMORAN_WEBSITE})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# dpkg-shlibdeps names the libraries and their lowest versions from the symbols the game imports.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Debian's own layout on top of the install: the game in /usr/games, the copyright file and the
# changelog in the package's doc folder.
set(CPACK_KELMORAN_DEBIAN_DIR ${PROJECT_SOURCE_DIR}/packaging/debian)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianLayout.cmake)

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "__pycache__")
include(CPack)

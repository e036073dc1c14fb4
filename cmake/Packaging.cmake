# What `cmake --install` puts on a system, and the Debian package made of it (`cpack -G DEB`).
include(GNUInstallDirs)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/kelmoran.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 64x64 128x128)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/hicolor/${size}/apps/kelmoran.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelmoran)
set(CPACK_PACKAGE_VENDOR "Kelmoran developers")
set(CPACK_PACKAGE_CONTACT "Kelmoran developers <kelmoran@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small top-down tile-map walking game")
set(CPACK_PACKAGE_DESCRIPTION
  "A hero walks with the arrow keys over a desert framed by grass, past a tree; a mouse click sends a white rabbit hopping across the map. An overlay shows the tile under the mouse and whether it is blocked.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# SDL2 is the only library beyond the C and C++ runtimes; the overlay font is rasterized in.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "__pycache__")
include(CPack)

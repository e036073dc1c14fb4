# Run by CPack on the staged install before it makes a package: for the Debian package, the game
# moves to /usr/games, the doc folder gets Debian's copyright file (which carries both licences)
# and changelog in place of the licence files, and lintian gets the package's overrides.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(usr "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
file(MAKE_DIRECTORY "${usr}/games")
file(RENAME "${usr}/bin/kelmoran" "${usr}/games/kelmoran")
file(REMOVE_RECURSE "${usr}/bin")

set(doc "${usr}/share/doc/kelmoran")
file(REMOVE "${doc}/LICENSE" "${doc}/LICENSE.DejaVu")
# file(COPY) rather than file(INSTALL), which would put DESTDIR in front a second time.
file(COPY "${CPACK_KELMORAN_DEBIAN_DIR}/copyright" DESTINATION "${doc}"
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(COPY "${CPACK_KELMORAN_DEBIAN_DIR}/lintian-overrides/kelmoran"
  DESTINATION "${usr}/share/lintian/overrides"
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
execute_process(COMMAND gzip -9nc "${CPACK_KELMORAN_DEBIAN_DIR}/changelog"
  OUTPUT_FILE "${doc}/changelog.Debian.gz" COMMAND_ERROR_IS_FATAL ANY)

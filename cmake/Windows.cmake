# The Windows build's link: one .exe that needs no DLL but Windows' own, so SDL is the static
# library and the C and C++ runtimes are linked in.
if(NOT TARGET SDL2::SDL2 AND TARGET SDL2::SDL2-static)
  add_library(SDL2::SDL2 ALIAS SDL2::SDL2-static)
endif()
add_link_options(-static)

# Cross-built on Linux, the tests run the programs under Wine, headless, in a prefix of the
# build's own.
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tools/wine-run ${PROJECT_BINARY_DIR}/wine)
endif()

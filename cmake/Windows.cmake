# The Windows build's link: one .exe that needs no DLL but Windows' own, so SDL is the static
# library and the C and C++ runtimes are linked in.
if(NOT TARGET SDL2::SDL2 AND TARGET SDL2::SDL2-static)
  add_library(SDL2::SDL2 ALIAS SDL2::SDL2-static)
endif()
add_link_options(-static)

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  // Unit tests never need a display.
#ifdef _WIN32
  _putenv_s("SDL_VIDEODRIVER", "dummy");
#else
  setenv("SDL_VIDEODRIVER", "dummy", 1);
#endif
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

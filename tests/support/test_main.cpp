#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  // Unit tests never need a display.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

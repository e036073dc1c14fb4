/*
 * Works out from a window's pixel format, or from the platform's own screen depth when that is
 * known, whether the display shows too few colours.
 */
#include "display_colours.h"

#include <SDL.h>

#include "target.h"

namespace platform {

namespace {

constexpr int FewestBitsNeeded = 15;

}  // namespace

long FewColoursShown(SDL_Window* window) {
  const Uint32 format = SDL_GetWindowPixelFormat(window);
  int bits = format == SDL_PIXELFORMAT_UNKNOWN ? 0 : static_cast<int>(SDL_BITSPERPIXEL(format));
  if (const int depth = ThisTarget().ScreenDepth(window); depth > 0) bits = depth;
  if (bits <= 0 || bits >= FewestBitsNeeded) return 0;
  // A depth of 8 bits gives 256.
  return 1L << bits;
}

}  // namespace platform

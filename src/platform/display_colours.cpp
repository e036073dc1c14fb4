#include "display_colours.h"

#include <SDL.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <SDL_syswm.h>
#endif

namespace platform {

namespace {

constexpr int FewestBitsNeeded = 15;

// SDL reports no format at all for a palette display on X11; the screen's depth tells.
int ScreenDepth(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    Display* display = info.info.x11.display;
    return DefaultDepth(display, DefaultScreen(display));
  }
#else
  (void)window;
#endif
  return 0;
}

}  // namespace

long FewColoursShown(SDL_Window* window) {
  const Uint32 format = SDL_GetWindowPixelFormat(window);
  int bits = format == SDL_PIXELFORMAT_UNKNOWN ? 0 : static_cast<int>(SDL_BITSPERPIXEL(format));
  if (const int depth = ScreenDepth(window); depth > 0) bits = depth;
  if (bits <= 0 || bits >= FewestBitsNeeded) return 0;
  return 1L << bits;
}

}  // namespace platform

#include "target.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace platform {

void Target::VideoStarted() { SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0"); }

// SDL waits without a limit for any negative timeout.
void Target::WaitForEvents(SDL_Window*, int timeout) { SDL_WaitEventTimeout(nullptr, timeout); }

bool SystemWindowInfo(SDL_Window* window, SDL_SysWMinfo& info) {
  SDL_VERSION(&info.version);
  return window && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE;
}

}  // namespace platform

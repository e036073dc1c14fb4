#include "target.h"

#include <SDL.h>

namespace platform {

void Target::ChooseHowToPresent() { SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0"); }

void Target::WaitForEvents(SDL_Window*, int timeout) {
  if (timeout < 0) {
    SDL_WaitEvent(nullptr);
  } else {
    SDL_WaitEventTimeout(nullptr, timeout);
  }
}

}  // namespace platform

/*
 * Wraps SDL's 64-bit tick counter as the clock the program runs on.
 */
#include "clock.h"

#include <SDL.h>

namespace platform {

MillisecondClock SystemClock() {
  return [] { return static_cast<std::uint64_t>(SDL_GetTicks64()); };
}

}  // namespace platform

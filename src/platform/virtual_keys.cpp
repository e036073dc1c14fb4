/*
 * Turns SDL's scancodes for the arrow keys into virtual key codes; a key without one gives 0.
 */
#include "virtual_keys.h"

#include <SDL.h>

namespace platform {

std::uint16_t VirtualKeyCode(const SDL_Keysym& key) {
  switch (key.scancode) {
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    default: return 0;
  }
}

}  // namespace platform

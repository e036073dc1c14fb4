#pragma once

#include <cstdint>

struct SDL_Keysym;

namespace platform {

// The virtual key codes of the keys the game reads.
enum : std::uint16_t {
  VK_LEFT = 37,
  VK_UP = 38,
  VK_RIGHT = 39,
  VK_DOWN = 40,
};

// The virtual key code of a key, as the game's handlers receive it; 0 for every other key,
// which the game reads only as a key released.
std::uint16_t VirtualKeyCode(const SDL_Keysym& key);

}  // namespace platform

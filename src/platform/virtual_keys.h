#pragma once

#include <cstdint>

namespace platform {

// The virtual key codes of the keys the game reads.
enum : std::uint16_t {
  VK_LEFT = 37,
  VK_UP = 38,
  VK_RIGHT = 39,
  VK_DOWN = 40,
};

}  // namespace platform

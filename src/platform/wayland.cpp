#include "unix_desktop.h"

namespace platform {

// Built where SDL has no X11 driver: only Wayland is left, and it needs nothing beyond SDL.
Target& ThisTarget() {
  static UnixDesktop target;
  return target;
}

}  // namespace platform

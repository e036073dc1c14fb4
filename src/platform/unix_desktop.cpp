#include "unix_desktop.h"

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace platform {

namespace {

bool Unset(const char* name) {
  const char* value = std::getenv(name);
  return !value || !*value;
}

}  // namespace

// Without any of these a Unix desktop has no display to offer, and probing for one only makes
// the display libraries print complaints of their own.
bool UnixDesktop::NoDisplayNamed() const {
  return Unset("DISPLAY") && Unset("WAYLAND_DISPLAY") && Unset("XDG_RUNTIME_DIR");
}

// Wayland's client library, probed with neither WAYLAND_DISPLAY nor XDG_RUNTIME_DIR set, cannot
// connect and says so on stderr; SDL is then offered every driver it has but that one.
void UnixDesktop::SkipUnreachableDrivers() {
  if (!Unset("WAYLAND_DISPLAY") || !Unset("XDG_RUNTIME_DIR")) return;
  std::string drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string_view driver(SDL_GetVideoDriver(i));
    if (driver == "wayland") continue;
    if (!drivers.empty()) drivers += ',';
    drivers += driver;
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

}  // namespace platform

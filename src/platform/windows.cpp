#include <SDL.h>
#include <SDL_syswm.h>

#include "target.h"

namespace platform {

namespace {

// Under Wine each window is shown in an X window whose id Wine keeps in this property; when
// another X client destroys that window, Wine drops the property and tells the program
// nothing.
constexpr const char* WineXWindowProperty = "__wine_x11_whole_window";
// How often to look for that while Wine shows the window, in milliseconds.
constexpr int WineLossCheckInterval = 250;

class WindowsDesktop final : public Target {
 public:
  void WaitForEvents(SDL_Window* window, int timeout) override;
  void WatchForLoss(SDL_Window* window) override;
  bool WindowLost() override;
  bool KeyStillDown(std::uint16_t virtualKey) const override;

 private:
  bool lost_ = false;
  HWND watched_ = nullptr;
  bool shownByWine_ = false;
};

void WindowsDesktop::WaitForEvents(SDL_Window* window, int timeout) {
  if (shownByWine_ && (timeout < 0 || timeout > WineLossCheckInterval)) {
    timeout = WineLossCheckInterval;
  }
  Target::WaitForEvents(window, timeout);
}

void WindowsDesktop::WatchForLoss(SDL_Window* window) {
  lost_ = false;
  watched_ = {};
  SDL_SysWMinfo info;
  if (!SystemWindowInfo(window, info)) return;
  shownByWine_ = false;
  if (info.subsystem == SDL_SYSWM_WINDOWS) watched_ = info.info.win.window;
}

bool WindowsDesktop::WindowLost() {
  if (watched_ && !lost_) {
    const bool shown = GetPropA(watched_, WineXWindowProperty) != nullptr;
    if (shown) shownByWine_ = true;
    lost_ = shownByWine_ && !shown;
  }
  return lost_;
}

// Under Wine the window can stay the active one while its keys go to another X window (the X
// focus on the desktop and the pointer off the window): their key-ups reach no window, and
// only the key state, which Wine brings up to date once the window has the X focus again,
// tells. Off Windows' own windows, the program's events are all there is.
bool WindowsDesktop::KeyStillDown(std::uint16_t virtualKey) const {
  if (!watched_) return true;
  return (GetKeyState(virtualKey) & 0x8000) != 0;
}

}  // namespace

Target& ThisTarget() {
  static WindowsDesktop target;
  return target;
}

}  // namespace platform

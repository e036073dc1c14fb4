#include <SDL.h>
#include <SDL_syswm.h>

#include "target.h"

namespace platform {

namespace {

// Under Wine each window is shown in an X window whose id Wine keeps in this property; when
// another X client destroys that window, Wine drops the property and tells the program
// nothing.
constexpr const char* WineXWindowProperty = "__wine_x11_whole_window";

class WindowsDesktop final : public Target {
 public:
  void WatchForLoss(SDL_Window* window) override;
  bool WindowLost() override;
  int WindowLossCheckInterval() const override;

 private:
  bool lost_ = false;
  HWND watched_ = nullptr;
  bool shownByWine_ = false;
};

void WindowsDesktop::WatchForLoss(SDL_Window* window) {
  lost_ = false;
  watched_ = {};
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return;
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

int WindowsDesktop::WindowLossCheckInterval() const {
  if (shownByWine_) return 250;
  return -1;
}

}  // namespace

Target& ThisTarget() {
  static WindowsDesktop target;
  return target;
}

}  // namespace platform

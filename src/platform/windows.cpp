#include <SDL.h>
#include <SDL_syswm.h>

#include "target.h"

namespace platform {

namespace {

// Wine keeps the id of the X window showing a window in this property, and drops it, telling
// the program nothing, when another X client destroys that window.
constexpr const char* WineXWindowProperty = "__wine_x11_whole_window";
constexpr int WineLossCheckMilliseconds = 250;

class WindowsDesktop final : public Target {
 public:
  void WaitForEvents(SDL_Window* window, int timeout) override {
    if (shownByWine_ && (timeout < 0 || timeout > WineLossCheckMilliseconds)) {
      timeout = WineLossCheckMilliseconds;
    }
    Target::WaitForEvents(window, timeout);
  }

  void WatchForLoss(SDL_Window* window) override {
    lost_ = false;
    watched_ = {};
    SDL_SysWMinfo info;
    if (!SystemWindowInfo(window, info)) return;
    shownByWine_ = false;
    if (info.subsystem == SDL_SYSWM_WINDOWS) watched_ = info.info.win.window;
  }

  bool WindowLost() override {
    if (watched_ && !lost_) {
      const bool shown = GetPropA(watched_, WineXWindowProperty) != nullptr;
      if (shown) shownByWine_ = true;
      lost_ = shownByWine_ && !shown;
    }
    return lost_;
  }

  // Under Wine the window can stay active while its keys go to another X window: their key-ups
  // reach no window, and only the key state tells, once the window has the X focus again.
  bool KeyStillDown(std::uint16_t virtualKey) const override {
    if (!watched_) return true;
    return (GetKeyState(virtualKey) & 0x8000) != 0;
  }

 private:
  bool lost_ = false;
  HWND watched_ = nullptr;
  bool shownByWine_ = false;
};

}  // namespace

Target& ThisTarget() {
  static WindowsDesktop target;
  return target;
}

}  // namespace platform

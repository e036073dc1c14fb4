/*
 * Picks keyboard grabs out of raw X11 focus events. WatchKeyboardGrabs must have switched those
 * events on before KeyboardGrabChange can see one; without X11 support the answer is Unchanged.
 */
#include "keyboard_grab.h"

#include <SDL.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <SDL_syswm.h>

#include <string_view>
#endif

namespace platform {

void WatchKeyboardGrabs() {
#if defined(SDL_VIDEO_DRIVER_X11)
  const char* driver = SDL_GetCurrentVideoDriver();
  // SDL leaves system events off by default, and the X11 build may still be running on another
  // driver.
  if (driver && std::string_view(driver) == "x11") SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#endif
}

KeyboardGrab KeyboardGrabChange(const SDL_Event& event, SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (event.type != SDL_SYSWMEVENT || !event.syswm.msg ||
      event.syswm.msg->subsystem != SDL_SYSWM_X11) {
    return KeyboardGrab::Unchanged;
  }
  const XEvent& x = event.syswm.msg->msg.x11.event;
  if (x.type != FocusIn && x.type != FocusOut) return KeyboardGrab::Unchanged;
  // As SDL: the focus moving inside the window, or following the pointer, is no change.
  if (x.xfocus.detail == NotifyInferior || x.xfocus.detail == NotifyPointer) {
    return KeyboardGrab::Unchanged;
  }
  SDL_SysWMinfo info;
  // SDL reads the version to learn which layout the caller expects, so it is filled in before the
  // call.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 ||
      x.xfocus.window != info.info.x11.window) {
    return KeyboardGrab::Unchanged;
  }
  const int mode = x.xfocus.mode;
  // NotifyWhileGrabbed is focus moving while a grab already holds, so it too counts as the
  // keyboard gone.
  if (x.type == FocusOut && (mode == NotifyGrab || mode == NotifyWhileGrabbed)) {
    return KeyboardGrab::TakenAway;
  }
  if (x.type == FocusIn && mode == NotifyUngrab) return KeyboardGrab::GivenBack;
#else
  (void)event;
  (void)window;
#endif
  return KeyboardGrab::Unchanged;
}

}  // namespace platform

#include "window_loss.h"

#include <SDL.h>

#if defined(SDL_VIDEO_DRIVER_X11) || defined(SDL_VIDEO_DRIVER_WINDOWS)
#include <SDL_syswm.h>
#endif

namespace platform {

namespace {

// Xlib's error handler is one for the whole process, so what it learns lives here too.
bool lost = false;

#if defined(SDL_VIDEO_DRIVER_X11)

using XErrorHandlerFunction = int (*)(Display*, XErrorEvent*);
using SetErrorHandlerFunction = XErrorHandlerFunction (*)(XErrorHandlerFunction);

Window watched = 0;
XErrorHandlerFunction previousHandler = nullptr;

// Once the window is gone, every request that still names it fails; so may those the
// teardown makes. None of that is worth more than the one line the program prints.
int OnXError(Display* display, XErrorEvent* error) {
  if (lost || (watched != 0 && error->resourceid == watched)) {
    lost = true;
    return 0;
  }
  return previousHandler ? previousHandler(display, error) : 0;
}

// Looked up rather than linked: SDL brings Xlib in, and the program needs nothing more.
SetErrorHandlerFunction FindSetErrorHandler() {
  static void* xlib = SDL_LoadObject("libX11.so.6");
  if (!xlib) return nullptr;
  return reinterpret_cast<SetErrorHandlerFunction>(SDL_LoadFunction(xlib, "XSetErrorHandler"));
}

#elif defined(SDL_VIDEO_DRIVER_WINDOWS)

// Under Wine each window is shown in an X window whose id Wine keeps in this property; when
// another X client destroys that window, Wine drops the property and tells the program
// nothing.
constexpr const char* WineXWindowProperty = "__wine_x11_whole_window";
HWND watched = nullptr;
bool shownByWine = false;

#endif

}  // namespace

void ExpectWindowLoss() {
#if defined(SDL_VIDEO_DRIVER_X11)
  static bool installed = false;
  if (installed) return;
  // Installed before SDL's own handler, which hands on to the one it found and puts it back
  // when it closes the display: so this one still hears the errors the closing brings.
  if (SetErrorHandlerFunction setErrorHandler = FindSetErrorHandler()) {
    previousHandler = setErrorHandler(OnXError);
    installed = true;
  }
#endif
}

void WatchForLoss(SDL_Window* window) {
  lost = false;
#if defined(SDL_VIDEO_DRIVER_X11) || defined(SDL_VIDEO_DRIVER_WINDOWS)
  watched = {};
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11) watched = info.info.x11.window;
#else
  shownByWine = false;
  if (info.subsystem == SDL_SYSWM_WINDOWS) watched = info.info.win.window;
#endif
#else
  (void)window;
#endif
}

void NoteWindowEvent(const SDL_Event& event) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (event.type != SDL_SYSWMEVENT || !event.syswm.msg ||
      event.syswm.msg->subsystem != SDL_SYSWM_X11) {
    return;
  }
  const XEvent& x = event.syswm.msg->msg.x11.event;
  if (x.type == DestroyNotify && watched != 0 && x.xdestroywindow.window == watched) lost = true;
#else
  (void)event;
#endif
}

bool WindowLost() {
#if defined(SDL_VIDEO_DRIVER_WINDOWS)
  if (watched && !lost) {
    const bool shown = GetPropA(watched, WineXWindowProperty) != nullptr;
    if (shown) shownByWine = true;
    lost = shownByWine && !shown;
  }
#endif
  return lost;
}

int WindowLossCheckInterval() {
#if defined(SDL_VIDEO_DRIVER_WINDOWS)
  if (shownByWine) return 250;
#endif
  return -1;
}

}  // namespace platform

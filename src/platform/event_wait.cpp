#include "event_wait.h"

#include <SDL.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <SDL_syswm.h>
#include <poll.h>
#endif

namespace platform {

namespace {

// The descriptor of the X connection the window lives on, or -1 off X11.
int XConnection(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE &&
      info.subsystem == SDL_SYSWM_X11) {
    return ConnectionNumber(info.info.x11.display);
  }
#else
  (void)window;
#endif
  return -1;
}

}  // namespace

// While SDL's own wait blocks on X11, every event it takes in makes it post a wake-up message
// to the window over a second connection; if the program then destroys the window (a close
// does), the server may refuse that message and Xlib ends the program. Waiting on the
// connection here means SDL never waits, so it never posts one.
void WaitForEvents(SDL_Window* window, int timeout) {
  const int connection = XConnection(window);
  if (connection < 0) {
    if (timeout < 0) {
      SDL_WaitEvent(nullptr);
    } else {
      SDL_WaitEventTimeout(nullptr, timeout);
    }
    return;
  }
#if defined(SDL_VIDEO_DRIVER_X11)
  // Xlib may already hold events it read while a frame was shown, with nothing left to read
  // on the connection: pumping hands them to SDL (and sends what is buffered), so that
  // nothing waits unseen while the descriptor stays quiet.
  SDL_PumpEvents();
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
  pollfd readable{connection, POLLIN, 0};
  poll(&readable, 1, timeout);
#endif
}

}  // namespace platform

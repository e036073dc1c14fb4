// The floor of the whole-system CPU figures: a window of the game's size that presents a frame
// every 100 ms with plain X11 images and does nothing else. Every frame is sent whole, as a
// program that shows its picture ten times a second would.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

constexpr int Width = 475;
constexpr int Height = 264;
constexpr auto Interval = std::chrono::milliseconds(100);

}  // namespace

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  const int screen = DefaultScreen(display);
  const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 380, 179, Width,
                                            Height, 0, 0, BlackPixel(display, screen));
  XStoreName(display, window, "floor");
  Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, window, &deleteWindow, 1);
  XSelectInput(display, window, ExposureMask | KeyPressMask | KeyReleaseMask);
  XMapWindow(display, window);
  const GC gc = XCreateGC(display, window, 0, nullptr);
  auto* pixels = static_cast<char*>(std::calloc(Width * Height, 4));
  XImage* image = XCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen),
                               ZPixmap, 0, pixels, Width, Height, 32, 0);
  auto due = std::chrono::steady_clock::now();
  for (;;) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == ClientMessage) return 0;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= due) {
      XPutImage(display, window, gc, image, 0, 0, 0, 0, Width, Height);
      XFlush(display);
      due = now + Interval;
    }
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count();
    pollfd readable{ConnectionNumber(display), POLLIN, 0};
    poll(&readable, 1, static_cast<int>(wait) + 1);
  }
}

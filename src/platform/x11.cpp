#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "target.h"
#include "wayland_keyboard.h"

namespace platform {

namespace {

// Xlib's error handler is one for the whole process, so what it learns lives here too.
bool lost = false;

Window watched = 0;
XErrorHandler previousHandler = nullptr;

// Looked up rather than linked, so that the package depends on Xlib only through SDL.
void* XlibFunction(const char* name) {
  static void* xlib = SDL_LoadObject("libX11.so.6");
  return xlib ? SDL_LoadFunction(xlib, name) : nullptr;
}

XErrorHandler SetErrorHandler(XErrorHandler handler) {
  const auto set =
      reinterpret_cast<XErrorHandler (*)(XErrorHandler)>(XlibFunction("XSetErrorHandler"));
  return set ? set(handler) : nullptr;
}

// None where the server has no such atom yet.
Atom ExistingAtom(Display* display, const char* name) {
  const auto intern =
      reinterpret_cast<Atom (*)(Display*, const char*, Bool)>(XlibFunction("XInternAtom"));
  return intern ? intern(display, name, True) : None;
}

// Once the window is gone every request naming it fails, and so may the teardown's: none is
// worth more than the one line the program prints.
int OnXError(Display* display, XErrorEvent* error) {
  if (lost || (watched != 0 && error->resourceid == watched)) {
    lost = true;
    return 0;
  }
  return previousHandler ? previousHandler(display, error) : 0;
}

// The window as X11 knows it; a null display where SDL does not show it on X11.
auto OnX11(SDL_Window* window) -> decltype(SDL_SysWMinfo::info.x11) {
  SDL_SysWMinfo info;
  if (!SystemWindowInfo(window, info) || info.subsystem != SDL_SYSWM_X11) return {};
  return info.info.x11;
}

// Reads what the server sent into Xlib's queue, and tells whether all that waits there is input,
// which SDL is to take in only as the game ticks.
bool OnlyInputQueued(Display* display) {
  using Predicate = Bool (*)(Display*, XEvent*, XPointer);
  using CheckIfEvent = Bool (*)(Display*, XEvent*, Predicate, XPointer);
  static const auto checkIfEvent = reinterpret_cast<CheckIfEvent>(XlibFunction("XCheckIfEvent"));
  if (!checkIfEvent) return false;
  bool onlyInput = true;
  XEvent unused;
  // The test takes no event out of the queue: it only looks at each.
  checkIfEvent(display, &unused, [](Display*, XEvent* event, XPointer onlyInput) -> Bool {
    switch (event->type) {
      case KeyPress: case KeyRelease: case ButtonPress: case ButtonRelease: case MotionNotify:
      case PropertyNotify:  // SDL marks every key press on the window
        break;
      default:
        *reinterpret_cast<bool*>(onlyInput) = false;
    }
    return False;
  }, reinterpret_cast<XPointer>(&onlyInput));
  return onlyInput;
}

// The X event SDL passes on, or null for any other event.
const XEvent* X11Event(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || !event.syswm.msg ||
      event.syswm.msg->subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  return &event.syswm.msg->msg.x11.event;
}

bool Unset(const char* name) {
  const char* value = std::getenv(name);
  return !value || !*value;
}

// SDL may show the window on X11 or on Wayland: all but the first three and the last three apply
// to X11 only.
class X11Desktop final : public Target {
 public:
  // Without these there is no display, and probing only makes the libraries complain.
  bool NoDisplayNamed() const override {
    return Unset("DISPLAY") && Unset("WAYLAND_DISPLAY") && Unset("XDG_RUNTIME_DIR");
  }

  // The error handler goes in before SDL's own, which hands on to it and puts it back as it
  // closes the display: so it hears the closing's errors too. Wayland's client library, probed
  // with neither of its variables set, complains on stderr.
  void BeforeVideoStarts(bool driverAskedFor) override {
    static bool installed = false;
    if (!installed) previousHandler = SetErrorHandler(OnXError);
    installed = true;
    if (driverAskedFor || !Unset("WAYLAND_DISPLAY") || !Unset("XDG_RUNTIME_DIR")) return;
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
      const std::string_view driver(SDL_GetVideoDriver(i));
      if (driver == "wayland") continue;
      if (!drivers.empty()) drivers += ',';
      drivers += driver;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }

  // Wayland's driver has no software window surface: SDL must choose there, or none ever comes.
  // On X11 the focus events that tell of keyboard grabs are wanted.
  void VideoStarted() override {
    const char* chosen = SDL_GetCurrentVideoDriver();
    const std::string_view driver = chosen ? chosen : "";
    if (driver == "x11") SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    if (driver != "wayland") Target::VideoStarted();
  }

  // SDL reports no format at all for a palette display on X11; the screen's depth tells.
  int ScreenDepth(SDL_Window* window) const override {
    Display* display = OnX11(window).display;
    return display ? DefaultDepth(display, DefaultScreen(display)) : 0;
  }

  // A timeout is a timer's: input waits for it in Xlib's queue, as the game acts on input only as
  // it ticks; handing each of a held key's auto-repeats to SDL at once costs a translation, and a
  // property change of SDL's that wakes the program a second time, several times a tick.
  // The window's own events end the wait at once: an exposed or restored window shows its
  // picture again without waiting for the tick.
  // SDL's own wait posts a wake-up message to the window for every event it takes in; if the
  // window is then destroyed (a close does), the server may refuse it and Xlib ends the program.
  // Waiting on the connection here means SDL never waits, so it never posts one.
  void WaitForEvents(SDL_Window* window, int timeout) override {
    if (wayland_.Wait(window, timeout)) return;
    Display* display = OnX11(window).display;
    if (!display) {
      Target::WaitForEvents(window, timeout);
      return;
    }
    // Xlib may hold events read while a frame was shown, with the connection quiet: pumping hands
    // them to SDL, and sends what is buffered.
    SDL_PumpEvents();
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
    pollfd readable{ConnectionNumber(display), POLLIN, 0};
    if (timeout < 0) {
      poll(&readable, 1, timeout);
      return;
    }
    const Uint64 due = SDL_GetTicks64() + static_cast<Uint64>(timeout);
    for (Uint64 now = SDL_GetTicks64(); now < due; now = SDL_GetTicks64()) {
      if (poll(&readable, 1, static_cast<int>(due - now)) <= 0 || !OnlyInputQueued(display)) {
        return;
      }
    }
  }

  KeyboardGrab KeyboardGrabChange(const SDL_Event& event, SDL_Window* window) override {
    const XEvent* x = X11Event(event);
    if (!x || (x->type != FocusIn && x->type != FocusOut)) return KeyboardGrab::Unchanged;
    // As SDL: the focus moving inside the window, or following the pointer, is no change.
    if (x->xfocus.detail == NotifyInferior || x->xfocus.detail == NotifyPointer) {
      return KeyboardGrab::Unchanged;
    }
    if (x->xfocus.window != OnX11(window).window) return KeyboardGrab::Unchanged;
    const int mode = x->xfocus.mode;
    if (x->type == FocusOut && (mode == NotifyGrab || mode == NotifyWhileGrabbed)) {
      return KeyboardGrab::TakenAway;
    }
    if (x->type == FocusIn && mode == NotifyUngrab) return KeyboardGrab::GivenBack;
    return KeyboardGrab::Unchanged;
  }

  // A window manager tells the frame it put around the window once it is shown.
  bool FrameChange(const SDL_Event& event, SDL_Window* window) override {
    const XEvent* x = X11Event(event);
    if (!x || x->type != PropertyNotify) return false;
    const auto onX11 = OnX11(window);
    return onX11.display && x->xproperty.window == onX11.window &&
           x->xproperty.atom == ExistingAtom(onX11.display, "_NET_FRAME_EXTENTS");
  }

  void WatchForLoss(SDL_Window* window) override {
    lost = false;
    watched = OnX11(window).window;
  }

  void NoteWindowEvent(const SDL_Event& event) override {
    const XEvent* x = X11Event(event);
    if (x && x->type == DestroyNotify && watched != 0 && x->xdestroywindow.window == watched) {
      lost = true;
    }
  }

  bool WindowLost() override { return lost; }

  // libdecor draws the frame on Wayland where the compositor does not.
  bool KeyboardOnFrame(SDL_Window* window) override {
    return wayland_.Follow(window) && wayland_.Update() == WaylandKeyboard::Holder::Frame;
  }
  bool FrameShowsWithPicture(SDL_Window* window) override { return wayland_.Follow(window); }
  void WindowGoes(SDL_Window* window) override { wayland_.Forget(window); }

 private:
  WaylandKeyboard wayland_;
};

}  // namespace

Target& ThisTarget() {
  static X11Desktop target;
  return target;
}

}  // namespace platform

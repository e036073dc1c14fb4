#pragma once

#include <cstdint>

struct SDL_Window;
struct SDL_SysWMinfo;
union SDL_Event;

namespace platform {

class TApplication;

enum class KeyboardGrab { Unchanged, TakenAway, GivenBack };

// What the systems the program runs on do differently. Each target's own file gives the one
// ThisTarget returns, overriding what its system needs; the defaults are what SDL alone does.
class Target {
 public:
  virtual ~Target() = default;

  // Whether nothing in the environment names a display, so that probing for one is pointless.
  virtual bool NoDisplayNamed() const { return false; }
  // Before the video subsystem starts, when no driver was asked for: keeps SDL away from the
  // drivers that cannot connect here.
  virtual void SkipUnreachableDrivers() {}

  // After the video subsystem starts, on the driver SDL chose: how the window presents, and which
  // of the system's own events SDL passes on. By default the window surface, which is enough to
  // show a software back surface, and far cheaper to set up, on drivers that have one.
  virtual void VideoStarted();
  // How many bits a pixel of the window's screen holds when SDL cannot tell; 0: unknown.
  virtual int ScreenDepth(SDL_Window*) const { return 0; }
  // Blocks until an event is waiting for SDL_PollEvent or timeout milliseconds have passed
  // (timeout < 0: no limit). window is the one the program shows; it may be null.
  virtual void WaitForEvents(SDL_Window* window, int timeout);
  // How many of the window's pixels fit in one unit the display is measured in.
  virtual double PixelsPerDisplayUnit() const { return 1; }
  // Where the host runs the program's loop rather than the program itself, hands the
  // application over to it and never returns; elsewhere returns at once.
  virtual void HandLoopToHost(TApplication&) {}

  // Whether event tells that another program grabbed the keyboard away from window, or that
  // the grab ended with the keyboard back at window. SDL ignores both: a key released during
  // the grab never reaches the window.
  virtual KeyboardGrab KeyboardGrabChange(const SDL_Event&, SDL_Window*) {
    return KeyboardGrab::Unchanged;
  }
  // Whether the system still holds down the key with this virtual key code, where a key-up
  // can go elsewhere with no event telling the window; where the events tell it all, true.
  virtual bool KeyStillDown(std::uint16_t /*virtualKey*/) const { return true; }

  // Another program can take the window away: on X11 any client may destroy it, and Xlib would
  // end the program on the errors that follow. These notice it, so that the program can end
  // on its own terms.

  // Before the video subsystem starts: errors about the watched window are no longer fatal.
  virtual void ExpectWindowLoss() {}
  // The window the program shows; a new one replaces the last.
  virtual void WatchForLoss(SDL_Window*) {}
  // Every event the application takes in passes here.
  virtual void NoteWindowEvent(const SDL_Event&) {}
  virtual bool WindowLost() { return false; }
};

// The target this program was built for.
Target& ThisTarget();

// What SDL knows of the window in the system's own terms; false when it cannot tell.
bool SystemWindowInfo(SDL_Window* window, SDL_SysWMinfo& info);

}  // namespace platform

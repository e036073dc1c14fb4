#pragma once

#include <cstdint>

struct SDL_Window;
struct SDL_SysWMinfo;
union SDL_Event;

namespace platform {

class TApplication;

enum class KeyboardGrab { Unchanged, TakenAway, GivenBack };

// What the systems the program runs on do differently; the defaults are what SDL alone does.
// Each target's own file overrides what its system needs.
class Target {
 public:
  virtual ~Target() = default;

  // True when nothing in the environment names a display, so probing for one is pointless.
  virtual bool NoDisplayNamed() const { return false; }
  // Before the video subsystem starts.
  virtual void BeforeVideoStarts(bool /*driverAskedFor*/) {}
  // After it starts, on the driver SDL chose. By default the window surface presents: enough for
  // a software back surface, and far cheaper to set up.
  virtual void VideoStarted();
  // Bits per pixel of the window's screen when SDL cannot tell; 0: unknown.
  virtual int ScreenDepth(SDL_Window*) const { return 0; }
  // Blocks until an event waits or timeout milliseconds have passed (< 0: no limit).
  virtual void WaitForEvents(SDL_Window* window, int timeout);
  // Window pixels per unit the displays are measured in.
  virtual double PixelsPerDisplayUnit() const { return 1; }
  // Where the host runs the program's loop, hands the application over and never returns.
  virtual void HandLoopToHost(TApplication&) {}

  // Another program grabbing the keyboard, or giving it back: SDL ignores both, and a key
  // released during the grab never reaches the window.
  virtual KeyboardGrab KeyboardGrabChange(const SDL_Event&, SDL_Window*) {
    return KeyboardGrab::Unchanged;
  }
  // Whether the event tells of a new frame around the window; SDL takes it in as it reads it.
  virtual bool FrameChange(const SDL_Event&, SDL_Window*) { return false; }
  // Whether the system still holds the key down, where its key-up can go elsewhere unseen.
  virtual bool KeyStillDown(std::uint16_t /*virtualKey*/) const { return true; }

  // Where the program draws the window's frame itself, the system may give the keyboard to the
  // frame: keys then come for no window of SDL's. SDL reports the focus lost as the keyboard goes
  // there; the target reports it gained again.
  virtual bool KeyboardOnFrame(SDL_Window*) { return false; }
  // Where that frame shows only along with a picture of the window's own, a change of the frame
  // (the focus, the window's state) needs the picture shown again.
  virtual bool FrameShowsWithPicture(SDL_Window*) { return false; }
  // Just before the window is destroyed.
  virtual void WindowGoes(SDL_Window*) {}

  // Another program can destroy the window (any X11 client may), and Xlib would end the program
  // on the errors that follow: these notice it, so that the program ends on its own terms.
  virtual void WatchForLoss(SDL_Window*) {}
  virtual void NoteWindowEvent(const SDL_Event&) {}
  virtual bool WindowLost() { return false; }
};

// The target this program was built for.
Target& ThisTarget();

// What SDL knows of the window in the system's own terms; false when it cannot tell.
bool SystemWindowInfo(SDL_Window* window, SDL_SysWMinfo& info);

}  // namespace platform

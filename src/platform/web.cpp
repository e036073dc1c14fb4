#include <SDL.h>
#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include "application.h"
#include "form.h"
#include "target.h"

namespace platform {

namespace {

// The page wakes the program only when the next timer is due or SDL takes in an event: waking
// on every animation frame would cost a few percent of a core for nothing.
struct BrowserLoop {
  TApplication* application = nullptr;
  long wakeUp = 0;  // the page's timeout id, 0 when none is set
  double wakeUpAt = 0;
};

BrowserLoop Loop;

void Turn(void*);

void WakeWithin(double milliseconds) {
  const double due = emscripten_get_now() + milliseconds;
  if (Loop.wakeUp != 0) {
    if (Loop.wakeUpAt <= due) return;
    emscripten_clear_timeout(Loop.wakeUp);
  }
  Loop.wakeUp = emscripten_set_timeout(Turn, milliseconds, nullptr);
  Loop.wakeUpAt = due;
}

void Turn(void*) {
  Loop.wakeUp = 0;
  TApplication& application = *Loop.application;
  application.Step();
  if (application.Terminated()) return;
  const int wait = application.MillisecondsUntilNextTimer();
  if (wait >= 0) WakeWithin(wait);
}

// As each event is queued.
int WakeOnEvent(void*, SDL_Event*) {
  WakeWithin(0);
  return 0;
}

// Setting a canvas's size wipes it, even to the size it has, and SDL does so on every resize
// of the page with no window event: the loss is told as the expose a desktop window would get.
EM_JS(void, WatchCanvasSize, (), {
  new MutationObserver(() => _KelmoranCanvasWiped())
      .observe(Module['canvas'], {attributes : true, attributeFilter : [ 'width', 'height' ]});
});

// The program hands control back to the page, whose event loop runs the application's turns.
class Browser final : public Target {
 public:
  // The keyboard is the game's while its canvas has the focus, and the page's elsewhere: the
  // focus can move on from the game to the page's controls and back.
  void BeforeVideoStarts(bool) override {
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
  }
  // The page shows each window pixel on whole device pixels: a phone's screen holds a window
  // wider than its CSS width.
  double PixelsPerDisplayUnit() const override { return emscripten_get_device_pixel_ratio(); }
  [[noreturn]] void HandLoopToHost(TApplication& application) override;
};

void Browser::HandLoopToHost(TApplication& application) {
  Loop.application = &application;
  SDL_AddEventWatch(WakeOnEvent, nullptr);
  WatchCanvasSize();
  WakeWithin(0);
  // Leaves main without unwinding it: the application on its stack lives on.
  emscripten_exit_with_live_runtime();
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void KelmoranCanvasWiped() {
  const TForm* form = Loop.application->MainForm();
  if (form == nullptr || form->Window() == nullptr) return;
  SDL_Event exposed{};
  exposed.type = SDL_WINDOWEVENT;
  exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
  exposed.window.windowID = SDL_GetWindowID(form->Window());
  SDL_PushEvent(&exposed);
}

Target& ThisTarget() {
  static Browser target;
  return target;
}

}  // namespace platform

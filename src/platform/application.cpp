#include "application.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "dx_timer.h"
#include "form.h"
#include "target.h"

namespace platform {

namespace {

// SDL falls back to an invisible driver when no display can be opened.
constexpr const char* NoDisplayReason = "no display is available (is DISPLAY set?)";

std::string CannotOpenDisplay(const std::string& reason) {
  const char* display = std::getenv("DISPLAY");
  if (display && *display) return std::string("cannot open display \"") + display + '"';
  return "cannot open a display: " + reason;
}

bool VideoDriverAskedFor() {
  return std::getenv("SDL_VIDEODRIVER") || SDL_GetHint(SDL_HINT_VIDEODRIVER);
}

bool OnInvisibleDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return true;
  const std::string_view name(driver);
  return name == "offscreen" || name == "dummy";
}

}  // namespace

TApplication::TApplication() = default;

TApplication::~TApplication() {
  ownedForms_.clear();
  // Closing the video destroys the windows left, a lost one too (see ~TForm).
  if (videoStarted_ && !ThisTarget().WindowLost()) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void TApplication::Initialize() {
  if (!VideoDriverAskedFor() && ThisTarget().NoDisplayNamed()) {
    throw EPlatformError(CannotOpenDisplay(NoDisplayReason));
  }
}

void TApplication::UseHeadlessVideo() {
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
}

// With the first window: SDL reads the window class from the title as its video starts.
void TApplication::StartVideo() {
  if (videoStarted_) return;
  const bool driverAskedFor = VideoDriverAskedFor();
  ThisTarget().BeforeVideoStarts(driverAskedFor);
  const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  const std::string error = SDL_GetError();
  if (!driverAskedFor) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (!started && driverAskedFor) throw EPlatformError("cannot open a display: " + error);
  if (!started) throw EPlatformError(CannotOpenDisplay(error));
  videoStarted_ = true;
  ThisTarget().VideoStarted();
  if (OnInvisibleDriver() && !driverAskedFor) {
    throw EPlatformError(CannotOpenDisplay(NoDisplayReason));
  }
}

void TApplication::SetTitle(std::string title) {
  title_ = std::move(title);
  SDL_setenv("SDL_VIDEO_X11_WMCLASS", title_.c_str(), 0);
}

void TApplication::Register(TForm* form) {
  // A new window's errors are reported whatever an earlier window's were.
  lastMessageStands_ = false;
  forms_.push_back(form);
  if (mainForm_) return;
  mainForm_ = form;
  ThisTarget().WatchForLoss(form->Window());
}

void TApplication::Unregister(TForm* form) {
  std::erase(forms_, form);
  if (mainForm_ == form) mainForm_ = nullptr;
}

void TApplication::SetActive(bool active) {
  if (active == active_) return;
  active_ = active;
  if (active_) {
    for (TDXTimer* timer : timers_) timer->Restart();
  }
}

void TApplication::ShowException(const std::exception& error) {
  if (lastMessageStands_ && lastMessage_ == error.what()) return;
  lastMessage_ = error.what();
  lastMessageStands_ = true;
  if (OnException) return OnException(lastMessage_);
  SDL_Window* parent = mainForm_ ? mainForm_->Window() : nullptr;
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title_.c_str(), lastMessage_.c_str(),
                               parent) != 0) {
    SDL_Log("%s", lastMessage_.c_str());
  }
}

void TApplication::Idle() {
  bool fired = false;
  for (std::size_t i = 0; i < timers_.size(); ++i) fired = timers_[i]->Idle() || fired;
  if (fired) lastMessageStands_ = false;
}

int TApplication::MillisecondsUntilNextTimer() const {
  int soonest = -1;
  for (const TDXTimer* timer : timers_) {
    const int due = timer->MillisecondsUntilDue();
    if (due >= 0 && (soonest < 0 || due < soonest)) soonest = due;
  }
  return soonest;
}

void TApplication::WakeTimers() {
  for (TDXTimer* timer : timers_) timer->AsleepUntilEvent = false;
}

// An event that reaches no handler and changes nothing shown leaves the timers asleep: a mouse
// press woke a tick that drew nothing new, and made the release wait for the next interval.
void TApplication::Dispatch(const SDL_Event& event) {
  ThisTarget().NoteWindowEvent(event);
  if (event.type == SDL_QUIT) Terminate();
  bool wakes = false;
  try {
    for (TForm* form : forms_) wakes = form->HandleEvent(event) || wakes;
  } catch (...) {
    WakeTimers();  // a handler ran
    throw;
  }
  if (wakes) WakeTimers();
}

void TApplication::Step() {
  SDL_Event event;
  try {
    SDL_PumpEvents();  // once, then drained: each poll would queue and time a sentinel
    while (!terminated_ && SDL_PeepEvents(&event, 1, SDL_GETEVENT, 0, SDL_LASTEVENT) > 0) {
      Dispatch(event);
    }
    for (TForm* form : forms_) form->ReleaseKeysLetGoUnseen();
    if (!terminated_) Idle();
  } catch (const std::exception& error) {
    ShowException(error);
  }
}

void TApplication::Run() {
  if (!mainForm_) return;
  mainForm_->Show();
  ThisTarget().HandLoopToHost(*this);
  while (!terminated_) {
    ThisTarget().WaitForEvents(mainForm_ ? mainForm_->Window() : nullptr,
                               MillisecondsUntilNextTimer());
    Step();
    if (ThisTarget().WindowLost()) throw EWindowLost("the window was destroyed by another program");
  }
}

}  // namespace platform

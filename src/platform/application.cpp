#include "application.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "dx_timer.h"
#include "form.h"

namespace platform {

namespace {

void SetEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
  if (!std::getenv(name)) _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 0);
#endif
}

// SDL falls back to an invisible driver when no display can be opened; unless one of those
// was asked for, that means there is no display.
bool OnInvisibleDriverNobodyAskedFor() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return true;
  const std::string_view name(driver);
  const bool invisible = name == "offscreen" || name == "dummy";
  const bool asked = std::getenv("SDL_VIDEODRIVER") || SDL_GetHint(SDL_HINT_VIDEODRIVER);
  return invisible && !asked;
}

}  // namespace

TApplication::TApplication() = default;

TApplication::~TApplication() {
  ownedForms_.clear();
  if (initialized_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void TApplication::Initialize() {
  if (initialized_) return;
  // The window surface is enough to show a software back surface, and far cheaper to set up.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    throw ENoDisplay(std::string("cannot open a display: ") + SDL_GetError());
  }
  initialized_ = true;
  if (OnInvisibleDriverNobodyAskedFor()) {
    throw ENoDisplay("cannot open a display: no display is available (is DISPLAY set?)");
  }
}

void TApplication::SetTitle(std::string title) {
  title_ = std::move(title);
  // On X11 the program's name is its window class, which SDL reads when its video subsystem
  // starts: before the first window exists, restart it so the class takes the title.
  SetEnvironment("SDL_VIDEO_X11_WMCLASS", title_);
  if (initialized_ && forms_.empty()) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    initialized_ = false;
    Initialize();
  }
}

void TApplication::Adopt(std::unique_ptr<TForm> form) { ownedForms_.push_back(std::move(form)); }

void TApplication::Register(TForm* form) {
  forms_.push_back(form);
  if (!mainForm_) mainForm_ = form;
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
  lastMessage_ = error.what();
  if (!ShowMessageBoxes) return;
  SDL_Window* parent = mainForm_ ? mainForm_->Window() : nullptr;
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title_.c_str(), lastMessage_.c_str(),
                               parent) != 0) {
    SDL_Log("%s", lastMessage_.c_str());
  }
}

void TApplication::AddTimer(TDXTimer* timer) { timers_.push_back(timer); }

void TApplication::RemoveTimer(TDXTimer* timer) { std::erase(timers_, timer); }

void TApplication::Idle() {
  for (std::size_t i = 0; i < timers_.size(); ++i) timers_[i]->Idle();
}

int TApplication::MillisecondsUntilNextTimer() const {
  int soonest = -1;
  for (const TDXTimer* timer : timers_) {
    const int due = timer->MillisecondsUntilDue();
    if (due >= 0 && (soonest < 0 || due < soonest)) soonest = due;
  }
  return soonest;
}

void TApplication::Dispatch(const SDL_Event& event) {
  if (event.type == SDL_QUIT) {
    Terminate();
    return;
  }
  for (TForm* form : forms_) form->HandleEvent(event);
}

void TApplication::Run() {
  if (!mainForm_) return;
  mainForm_->Show();
  SDL_Event event;
  while (!terminated_) {
    const int wait = MillisecondsUntilNextTimer();
    const bool got = wait < 0 ? SDL_WaitEvent(&event) != 0 : SDL_WaitEventTimeout(&event, wait) != 0;
    try {
      if (got) {
        Dispatch(event);
        while (!terminated_ && SDL_PollEvent(&event)) Dispatch(event);
      }
      if (!terminated_) Idle();
    } catch (const std::exception& error) {
      ShowException(error);
    }
  }
}

}  // namespace platform

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "object.h"

union SDL_Event;

namespace platform {

class TForm;
class TDXTimer;

// The video subsystem, the forms, and the event loop that drives the frame timers.
class TApplication : public TObject {
 public:
  TApplication();
  ~TApplication() override;

  // Throws EPlatformError when there is no display; so does the first window, on an invisible
  // driver nobody asked for.
  void Initialize();
  // Before Initialize: draw only into memory, whatever the environment names.
  static void UseHeadlessVideo();

  // The name the system shows for the program (on X11 the window class).
  void SetTitle(std::string title);

  // Creates a form owned by the application; the first one created is the main form.
  template <class Form>
  Form& CreateForm() {
    auto form = std::make_unique<Form>(*this);
    Form& created = *form;
    ownedForms_.push_back(std::move(form));
    return created;
  }
  TForm* MainForm() const { return mainForm_; }

  // Shows the main form and handles events until it closes, sleeping in between. Throws
  // EWindowLost when another program takes its window away.
  void Run();
  // One turn of Run: the events waiting, then the timers due; never blocks.
  void Step();
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }

  // Whether the application has the user's focus; ActiveOnly timers run only then.
  bool Active() const { return active_; }
  void SetActive(bool active);

  // Errors raised by event handlers: a message box, or OnException when it is set. A handler
  // failing every tick would open a box every interval, so the same message is reported again
  // only after a timer fired without error.
  void ShowException(const std::exception& error);
  std::function<void(const std::string& message)> OnException;

  // Runs the timers that are due.
  void Idle();
  // Milliseconds until the next timer is due, or -1 when none is running.
  int MillisecondsUntilNextTimer() const;

  void AddTimer(TDXTimer* timer) { timers_.push_back(timer); }
  void RemoveTimer(TDXTimer* timer) { std::erase(timers_, timer); }
  // Hands the event to the forms; what reaches their handlers, or changes their windows' focus,
  // size or picture, wakes the timers that sleep until an event.
  void Dispatch(const SDL_Event& event);

 private:
  void Register(TForm* form);
  friend class TForm;
  void Unregister(TForm* form);
  void StartVideo();
  void WakeTimers();

  std::string title_;
  bool videoStarted_ = false;
  bool terminated_ = false;
  bool active_ = true;
  std::string lastMessage_;
  bool lastMessageStands_ = false;
  std::vector<std::unique_ptr<TForm>> ownedForms_;
  std::vector<TForm*> forms_;
  TForm* mainForm_ = nullptr;
  std::vector<TDXTimer*> timers_;
};

// Another program destroyed the window the program was showing.
class EWindowLost : public EPlatformError {
 public:
  using EPlatformError::EPlatformError;
};

}  // namespace platform

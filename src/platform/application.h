#pragma once

#include <memory>
#include <string>
#include <vector>

#include "object.h"

union SDL_Event;

namespace platform {

class TForm;
class TDXTimer;

// The process-wide application: the video subsystem, its forms, and the event loop that
// also drives the frame timers from idle time.
class TApplication : public TObject {
 public:
  TApplication();
  ~TApplication() override;

  // Throws EPlatformError when there is no display to open a window on. Creating the first
  // window throws it too when the system offers only an invisible driver nobody asked for.
  void Initialize();
  // Before Initialize: SDL's dummy video driver, which draws only into memory, whatever the
  // environment names. For tools that must never need a display.
  static void UseHeadlessVideo();

  // The name the system shows for the program (on X11 the window class).
  void SetTitle(std::string title);

  // Creates a form owned by the application; the first one created is the main form.
  template <class Form>
  void CreateForm(Form*& reference) {
    auto form = std::make_unique<Form>(*this);
    reference = form.get();
    ownedForms_.push_back(std::move(form));
  }
  TForm* MainForm() const { return mainForm_; }

  // Shows the main form and processes events until it is closed, sleeping in between.
  // Throws EWindowLost when another program takes the main form's window away.
  void Run();
  // Handles the events waiting and runs the timers that are due; never blocks. One turn of Run.
  void Step();
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }

  // Whether the application has the user's focus; frame timers that are ActiveOnly run only then.
  bool Active() const { return active_; }
  void SetActive(bool active);

  // Errors raised by event handlers are reported here: a message box, or, when message boxes
  // are off (tests), only the record of the last message. A handler failing on every tick
  // would open a box every interval: a message the same as the one last reported is reported
  // again only after a timer has fired without an error.
  void ShowException(const std::exception& error);
  bool ShowMessageBoxes = true;
  const std::string& LastMessage() const { return lastMessage_; }
  // How many messages were reported (shown in a box, when boxes are on).
  int MessagesReported() const { return messagesReported_; }

  // Runs the frame timers that are due; the event loop calls it whenever no event is waiting.
  void Idle();
  // Milliseconds until the next timer is due, or -1 when none is running.
  int MillisecondsUntilNextTimer() const;

  void AddTimer(TDXTimer* timer);
  void RemoveTimer(TDXTimer* timer);
  void Dispatch(const SDL_Event& event);

 private:
  void Register(TForm* form);
  friend class TForm;
  void Unregister(TForm* form);
  void StartVideo();

  std::string title_;
  bool videoStarted_ = false;
  bool terminated_ = false;
  bool active_ = true;
  std::string lastMessage_;
  bool lastMessageStands_ = false;
  int messagesReported_ = 0;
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

#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "headless_application.h"
#include "platform/object.h"
#include "text_watch.h"

namespace platform {
class TApplication;
}
namespace main_f {
class TMainForm;
}

namespace kelmoran_replay {

// Bounds on what one line may ask for, so that any script runs in bounded time and memory:
// at most this many ticks per `tick` line, and a client area of at most this many pixels a side.
constexpr std::int64_t MaxTickCount = 1'000'000;
constexpr std::int64_t MaxClientSide = 4096;
// Spawned cells stay far from the ends of the 32-bit range, where the game's cell and pixel
// arithmetic (cell x 32, cell +- 1) would overflow.
constexpr std::int64_t MaxSpawnCell = 1'000'000;

enum class CommandKind { Tick, KeyDown, KeyUp, MouseMove, MouseUp, FocusOut, Spawn, Resize, State, Save };

struct ScriptCommand {
  CommandKind Kind = CommandKind::State;
  // Tick: count; KeyDown/KeyUp: key code; MouseMove: x, y; Spawn: column, row; Resize: w, h.
  std::int32_t A = 0;
  std::int32_t B = 0;
  platform::TMouseButton Button = platform::TMouseButton::mbLeft;
  // Spawn: the NPC's name; Save: the file.
  std::string Text;
};

// One line read: a command, nothing (a blank or comment line), or what is wrong with it.
struct ParsedLine {
  std::optional<ScriptCommand> Command;
  std::string Problem;
  bool Bad() const { return !Problem.empty(); }
};

// Any bytes are accepted; a line holds no newline.
ParsedLine ParseLine(std::string_view line);

// The first bad line of a script (lines counted from 1) and its problem.
struct ScriptError {
  int Line = 0;
  std::string Message;
};

// One main window created as the game creates it, driven only by commands: game time passes
// only through Tick, never through the frame timer.
class ReplaySession {
 public:
  // Throws std::runtime_error when the window cannot be set up as the game sets it up.
  ReplaySession(platform::TApplication& application, std::ostream& out);
  ~ReplaySession();
  ReplaySession(const ReplaySession&) = delete;
  ReplaySession& operator=(const ReplaySession&) = delete;

  // Throws what the platform throws (a file that cannot be written, for one).
  void Execute(const ScriptCommand& command);
  // One JSON object on one line.
  void WriteState();

  std::int64_t Ticks() const { return ticks_; }
  main_f::TMainForm& Form() { return *form_; }
  // The overlay's lines as the last tick that drew drew them; none before.
  const std::vector<DrawnText>& Overlay() const { return overlay_->Texts(); }
  // Off, `save` is read and checked but writes nothing (for runs over arbitrary input).
  bool SaveEnabled = true;

 private:
  platform::TApplication& application_;
  std::ostream& out_;
  std::unique_ptr<main_f::TMainForm> form_;
  // The overlay's lines, as the canvas drew them in the last tick that drew.
  std::unique_ptr<TextWatch> overlay_;
  std::int64_t ticks_ = 0;
};

// Runs the script line by line until its end, or up to its first bad line, which is not run.
// A line that fails while it runs stops the script in the same way.
std::optional<ScriptError> RunScript(std::string_view script, ReplaySession& session);

}  // namespace kelmoran_replay

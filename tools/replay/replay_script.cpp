/*
 * Turns script text into actions on the game window and writes the resulting state as one JSON
 * object per line. RunScript cuts the script into lines; ParseLine splits each into tokens, which
 * ReadArguments checks through an ArgumentReader and stores in a ScriptCommand for
 * ReplaySession::Execute. Tick and state commands end in WriteState, which reads the form, its NPC
 * roster and the global hero. The first line that fails stops the run, and the effects and output
 * of earlier lines stand.
 */
#include "replay_script.h"

#include <charconv>
#include <initializer_list>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "error_record.h"
#include "main_f.h"
#include "platform/application.h"
#include "sprites_u.h"

namespace kelmoran_replay {

namespace {

using Tokens = std::vector<std::string_view>;

// Kept in 64 bits to match Number, which reads into 64 bits so that a value just past these limits
// can still be compared with them.
constexpr std::int64_t Int32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t Int32Max = std::numeric_limits<std::int32_t>::max();

// Counting '\r' as blank lets scripts with CRLF line ends parse. '\n' is absent because RunScript
// has already split on it.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The tokens are views into the line, so they must not outlive it. No token is ever empty:
// trailing blanks leave i equal to start and add nothing.
Tokens Split(std::string_view line) {
  Tokens tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    if (i > start) tokens.push_back(line.substr(start, i - start));
  }
  return tokens;
}

// A token as it may appear in a one-line message: printable, and not too long.
std::string Quoted(std::string_view token) {
  // The limit counts bytes of the token, not characters of the result: an escaped byte takes four,
  // as 0xC3 becomes \xc3.
  constexpr std::size_t Shown = 40;
  std::string text = "\"";
  for (std::size_t i = 0; i < token.size() && i < Shown; ++i) {
    const auto byte = static_cast<unsigned char>(token[i]);
    if (byte < 0x20 || byte >= 0x7f || byte == '"' || byte == '\\') {
      static constexpr char Hex[] = "0123456789abcdef";
      text += "\\x";
      text += Hex[byte >> 4];
      text += Hex[byte & 15];
    } else {
      text += static_cast<char>(byte);
    }
  }
  if (token.size() > Shown) text += "...";
  return text + "\"";
}

// Reads the arguments of one command; the first problem met is kept.
class ArgumentReader {
 public:
  // Keeps a view of the name and a reference to the tokens, so both must outlive the reader. The
  // tokens must include the command name, as the indexes taken by the methods start just after it.
  ArgumentReader(std::string_view command, const Tokens& tokens) : command_(command), tokens_(tokens) {}

  const std::string& Problem() const { return problem_; }

  // The argument count against their names; the names past `required` are optional.
  bool Expect(std::initializer_list<const char*> names, std::size_t required) {
    // The first token is the command name. "spawn a 3" gives 2 arguments where 3 are required, so
    // names[2], ROW, is reported as missing.
    const std::size_t given = tokens_.size() - 1;
    if (given < required) {
      return Fail(std::string("missing argument ") + names.begin()[given]);
    }
    if (given > names.size()) {
      // Names the first surplus token: with the single name N, "tick 1 2" reports tokens_[2], the
      // "2".
      return Fail("unexpected extra argument " + Quoted(tokens_[names.size() + 1]));
    }
    return true;
  }
  bool Has(std::size_t index) const { return index + 1 < tokens_.size(); }
  // The index is not checked, so Expect or Has must have confirmed the argument first.
  std::string_view Text(std::size_t index) const { return tokens_[index + 1]; }

  bool Number(std::size_t index, const char* name, std::int64_t low, std::int64_t high,
              std::int32_t& value) {
    const std::string_view token = Text(index);
    std::int64_t read = 0;
    // from_chars takes a minus sign but neither a plus nor leading blanks, and stops at the first
    // character that does not fit. For "12x" it reads 12 and leaves end at the x, so the test on
    // end refuses the token.
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), read);
    const std::string range = std::string(name) + " must be " + std::to_string(low) + " to " +
                              std::to_string(high) + ", not " + Quoted(token);
    // A number too large even for 64 bits is still a number, so it gets the range message. On any
    // failure value stays unchanged.
    if (error == std::errc::result_out_of_range) return Fail(range);
    if (error != std::errc() || end != token.data() + token.size()) {
      return Fail(std::string(name) + " is " + Quoted(token) + ", not a decimal integer");
    }
    if (read < low || read > high) return Fail(range);
    value = static_cast<std::int32_t>(read);
    return true;
  }

  bool Button(std::size_t index, platform::TMouseButton& button) {
    const std::string_view token = Text(index);
    if (token == "left") {
      button = platform::TMouseButton::mbLeft;
    } else if (token == "right") {
      button = platform::TMouseButton::mbRight;
    } else if (token == "middle") {
      button = platform::TMouseButton::mbMiddle;
    } else {
      return Fail("BUTTON must be left, right or middle, not " + Quoted(token));
    }
    return true;
  }

  bool Unknown() {
    problem_ = "unknown command " + Quoted(command_);
    return false;
  }

 private:
  bool Fail(const std::string& problem) {
    problem_ = std::string(command_) + ": " + problem;
    return false;
  }

  std::string_view command_;
  const Tokens& tokens_;
  std::string problem_;
};

ParsedLine Bad(std::string problem) {
  ParsedLine parsed;
  parsed.Problem = std::move(problem);
  return parsed;
}

ParsedLine Good(ScriptCommand command) {
  ParsedLine parsed;
  parsed.Command = std::move(command);
  return parsed;
}

// The tokens of one command, past its name, into the command; false with args' problem set.
bool ReadArguments(std::string_view name, ArgumentReader& args, ScriptCommand& command) {
  if (name == "tick") {
    command.Kind = CommandKind::Tick;
    // A plain "tick" means one; Number overwrites this when N is given.
    command.A = 1;
    return args.Expect({"N"}, 0) && (!args.Has(0) || args.Number(0, "N", 1, MaxTickCount, command.A));
  }
  if (name == "keydown" || name == "keyup") {
    command.Kind = name == "keydown" ? CommandKind::KeyDown : CommandKind::KeyUp;
    return args.Expect({"CODE"}, 1) && args.Number(0, "CODE", 0, 65535, command.A);
  }
  if (name == "mousemove") {
    command.Kind = CommandKind::MouseMove;
    // Expect has to come first in these chains: it stops the evaluation before Number reaches for
    // a token that is not there.
    return args.Expect({"X", "Y"}, 2) && args.Number(0, "X", Int32Min, Int32Max, command.A) &&
           args.Number(1, "Y", Int32Min, Int32Max, command.B);
  }
  if (name == "mouseup") {
    command.Kind = CommandKind::MouseUp;
    return args.Expect({"BUTTON"}, 0) && (!args.Has(0) || args.Button(0, command.Button));
  }
  if (name == "focusout" || name == "state") {
    command.Kind = name == "focusout" ? CommandKind::FocusOut : CommandKind::State;
    return args.Expect({}, 0);
  }
  if (name == "spawn") {
    command.Kind = CommandKind::Spawn;
    if (!args.Expect({"NAME", "COL", "ROW"}, 3)) return false;
    // Copied, because the token only views the script text while the command owns its string.
    command.Text = std::string(args.Text(0));
    return args.Number(1, "COL", -MaxSpawnCell, MaxSpawnCell, command.A) &&
           args.Number(2, "ROW", -MaxSpawnCell, MaxSpawnCell, command.B);
  }
  if (name == "resize") {
    command.Kind = CommandKind::Resize;
    return args.Expect({"W", "H"}, 2) && args.Number(0, "W", 1, MaxClientSide, command.A) &&
           args.Number(1, "H", 1, MaxClientSide, command.B);
  }
  if (name == "save") {
    command.Kind = CommandKind::Save;
    if (!args.Expect({"FILE"}, 1)) return false;
    command.Text = std::string(args.Text(0));
    return true;
  }
  return args.Unknown();
}

}  // namespace

ParsedLine ParseLine(std::string_view line) {
  const Tokens tokens = Split(line);
  // A blank or comment line gives neither a problem nor a command, and RunScript passes over it.
  // The '#' counts only at the start of the first token: "tick 3 # x" fails with "#" as an extra
  // argument.
  if (tokens.empty() || tokens.front().front() == '#') return {};
  const std::string_view name = tokens.front();
  ArgumentReader args(name, tokens);
  ScriptCommand command;
  if (!ReadArguments(name, args, command)) return Bad(args.Problem());
  return Good(std::move(command));
}


namespace {

void WriteDouble(std::ostream& out, double value) {
  // Shortest form that reads back to the same double.
  char text[32];
  // The longest shortest form of a double takes 24 characters, as in -2.2250738585072014e-308, so
  // 32 are enough. Unlike stream output, to_chars ignores locale and precision.
  const auto result = std::to_chars(text, text + sizeof text, value);
  out.write(text, result.ptr - text);
}

void WriteBool(std::ostream& out, bool value) { out << (value ? "true" : "false"); }

void WriteString(std::ostream& out, std::string_view text) {
  static constexpr char Hex[] = "0123456789abcdef";
  out << '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out << '\\' << c;
    } else if (byte < 0x20) {
      out << "\\u00" << Hex[byte >> 4] << Hex[byte & 15];
    } else {
      out << c;
    }
  }
  out << '"';
}

void WriteHero(std::ostream& out, const sprites_u::THeroi& hero) {
  // The hero's tile and offset come from globals of sprites_u, while an NPC carries its own in its
  // fields.
  out << "{\"tileX\": " << sprites_u::HeroTileX << ", \"tileY\": " << sprites_u::HeroTileY
      << ", \"offsetX\": ";
  WriteDouble(out, sprites_u::HeroOffsetX);
  out << ", \"offsetY\": ";
  WriteDouble(out, sprites_u::HeroOffsetY);
  // A stream writes a byte-sized integer as a character; int{} makes it print as a number, and the
  // braces refuse a narrowing conversion.
  out << ", \"facing\": " << int{hero.Facing} << ", \"standing\": ";
  WriteBool(out, hero.Standing);
  out << ", \"moveBits\": " << int{hero.MoveBits} << ", \"phase\": ";
  WriteDouble(out, hero.Phase);
  out << ", \"pattern\": " << hero.CurrentPattern() << ", \"x\": ";
  WriteDouble(out, hero.X);
  out << ", \"y\": ";
  WriteDouble(out, hero.Y);
  out << '}';
}

void WriteNpc(std::ostream& out, std::string_view name, const sprites_u::TNPC& npc) {
  out << "{\"name\": ";
  WriteString(out, name);
  out << ", \"column\": " << npc.Column << ", \"row\": " << npc.Row << ", \"offsetX\": ";
  WriteDouble(out, npc.OffsetX);
  out << ", \"offsetY\": ";
  WriteDouble(out, npc.OffsetY);
  out << ", \"targetColumn\": " << npc.TargetColumn << ", \"targetRow\": " << npc.TargetRow
      << ", \"moveBits\": " << int{npc.MoveBits} << ", \"facing\": " << int{npc.Facing}
      << ", \"standing\": ";
  WriteBool(out, npc.Standing);
  out << ", \"phase\": ";
  WriteDouble(out, npc.Phase);
  out << ", \"pattern\": " << npc.CurrentPattern() << ", \"x\": ";
  WriteDouble(out, npc.X);
  out << ", \"y\": ";
  WriteDouble(out, npc.Y);
  out << '}';
}

void WriteView(std::ostream& out, const main_f::TViewWindow& view) {
  out << "{\"firstColumn\": " << view.FirstColumn << ", \"columnCount\": " << int{view.ColumnCount}
      << ", \"xOrigin\": " << view.XOrigin << ", \"firstRow\": " << view.FirstRow
      << ", \"rowCount\": " << int{view.RowCount} << ", \"yOrigin\": " << view.YOrigin << '}';
}

// Writes two members of the enclosing object without its braces. Entry i of both arrays describes
// the same line, so the loops must keep the same order.
void WriteStatus(std::ostream& out, const std::vector<DrawnText>& lines) {
  out << "\"status\": [";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out << ", ";
    WriteString(out, lines[i].Text);
  }
  out << "], \"statusRects\": [";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const DrawnText& line = lines[i];
    if (i > 0) out << ", ";
    out << '[' << line.X << ", " << line.Y << ", " << line.Width << ", " << line.Height << ']';
  }
  out << ']';
}

}  // namespace

ReplaySession::ReplaySession(platform::TApplication& application, std::ostream& out)
    : application_(application), out_(out) {
  application_.SetActive(true);
  {
    // The window reports set-up errors instead of throwing them; a session cannot go on
    // without its hero.
    const ErrorRecord errors(application_);
    // The record must already be in place here, because the constructor is where set-up errors are
    // reported. The previous handler returns at the end of the block.
    form_ = std::make_unique<main_f::TMainForm>(application_);
    if (!sprites_u::Hero || !form_->Draw.Initialized()) {
      throw std::runtime_error("the main window could not be set up: " + errors.Last());
    }
  }
  // Made after the check above, since it takes the canvas of a surface that exists only once the
  // window's drawing is set up.
  overlay_ = std::make_unique<TextWatch>(form_->Draw.Surface().Canvas());
}

ReplaySession::~ReplaySession() = default;

void ReplaySession::Execute(const ScriptCommand& command) {
  main_f::TMainForm& form = *form_;
  switch (command.Kind) {
    case CommandKind::Tick:
      // One tick stands for one firing of the frame timer, whatever the application's state:
      // the script decides when time passes.
      for (std::int32_t i = 0; i < command.A; ++i) {
        // NewFrame has to precede the drawing it announces. The count goes up before the state is
        // written, so "tick 3" writes three lines and the first frame of a session is tick 1.
        overlay_->NewFrame();
        form.DrawTimerTimer(&form.DrawTimer, 1);
        ++ticks_;
        WriteState();
      }
      break;
    case CommandKind::KeyDown:
      form.KeyDown(static_cast<std::uint16_t>(command.A), 0);
      break;
    case CommandKind::KeyUp:
      form.KeyUp(static_cast<std::uint16_t>(command.A), 0);
      break;
    case CommandKind::MouseMove:
      form.Draw.MouseMove(0, command.A, command.B);
      break;
    case CommandKind::MouseUp:
      // The command has no coordinates, so the button is released at the position the form last
      // recorded.
      form.Draw.MouseUp(command.Button, 0, form.MouseX, form.MouseY);
      break;
    case CommandKind::FocusOut:
      // Execute has no command that sets the application active again, but later ticks still run
      // because they call the timer handler directly.
      application_.SetActive(false);
      form.Deactivate();
      break;
    case CommandKind::Spawn:
      form.SpawnNpc(command.Text, command.A, command.B);
      break;
    case CommandKind::Resize:
      form.ResizeClient(command.A, command.B);
      break;
    case CommandKind::State:
      WriteState();
      break;
    case CommandKind::Save:
      // With SaveEnabled false the command is accepted and does nothing, without an error.
      if (SaveEnabled) form.Draw.Surface().SaveToBmp(command.Text);
      break;
  }
}

void ReplaySession::WriteState() {
  main_f::TMainForm& form = *form_;
  std::ostream& out = out_;
  out << "{\"tick\": " << ticks_ << ", \"hero\": ";
  WriteHero(out, *sprites_u::Hero);
  out << ", \"npcs\": [";
  // The index cannot decide where commas go, because roster entries that are not a TNPC are
  // skipped: if entry 0 is skipped, entry 1 must come without one.
  bool first = true;
  for (int i = 0; i < form.NpcRoster->Count(); ++i) {
    const auto* npc = dynamic_cast<const sprites_u::TNPC*>(form.NpcRoster->Objects(i));
    if (!npc) continue;
    if (!first) out << ", ";
    first = false;
    WriteNpc(out, form.NpcRoster->Strings(i), *npc);
  }
  out << "], \"mouse\": [" << form.MouseX << ", " << form.MouseY << "], \"view\": ";
  // Before any tick no view has been drawn.
  WriteView(out, ticks_ > 0 ? form.View() : main_f::TViewWindow{});
  out << ", ";
  WriteStatus(out, Overlay());
  out << "}\n";
}

std::optional<ScriptError> RunScript(std::string_view script, ReplaySession& session) {
  int number = 0;
  std::size_t start = 0;
  while (start < script.size()) {
    std::size_t end = script.find('\n', start);
    // A last line without a newline runs to the end of the script. One that ends in a newline
    // yields no extra empty line, as start then equals the size and the loop ends.
    if (end == std::string_view::npos) end = script.size();
    const std::string_view line = script.substr(start, end - start);
    start = end + 1;
    // Blank and comment lines count too, so the number in an error matches the line in the script
    // file.
    ++number;
    const ParsedLine parsed = ParseLine(line);
    if (parsed.Bad()) return ScriptError{number, parsed.Problem};
    if (!parsed.Command) continue;
    // An exception from a command becomes an error with its line number instead of reaching the
    // caller, and the remaining lines are not run.
    try {
      session.Execute(*parsed.Command);
    } catch (const std::exception& error) {
      return ScriptError{number, error.what()};
    }
  }
  return std::nullopt;
}

}  // namespace kelmoran_replay

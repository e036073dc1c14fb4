// What the game does when the platform lets it down: surfaces that fail or go away, a window
// minimized or shrunk to nothing, closed in the middle of a walk, or no display at all.
#include <SDL.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/virtual_keys.h"
#include "support/game_fixture.h"

extern char** environ;

namespace kelmoran_test {
namespace {

using sprites_u::HeroOffsetX;
using sprites_u::HeroOffsetY;
using sprites_u::HeroTileX;
using sprites_u::HeroTileY;

// --- the game's state, as far as a skipped tick must leave it alone --------------------------

struct TNpcState {
  std::string Name;
  int Column, Row, TargetColumn, TargetRow, MoveBits, Facing, Pattern;
  double OffsetX, OffsetY, Phase;
  bool Standing;
  bool operator==(const TNpcState&) const = default;
};

struct TGameState {
  int TileX, TileY, MoveBits, Facing, Pattern;
  double OffsetX, OffsetY, Phase;
  bool Standing;
  std::vector<TNpcState> Npcs;
  std::vector<std::string> Status;
  bool operator==(const TGameState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TGameState& s) {
  out << "hero " << s.TileX << "." << s.TileY << " off " << s.OffsetX << "," << s.OffsetY
      << " bits " << s.MoveBits << " facing " << s.Facing << " pattern " << s.Pattern << " phase "
      << s.Phase << (s.Standing ? " standing" : " walking") << "; npcs";
  for (const TNpcState& n : s.Npcs) {
    out << " [" << n.Name << " " << n.Column << "." << n.Row << " off " << n.OffsetX << ","
        << n.OffsetY << " to " << n.TargetColumn << "." << n.TargetRow << " phase " << n.Phase
        << "]";
  }
  out << "; status";
  for (const std::string& line : s.Status) out << " \"" << line << "\"";
  return out;
}

TGameState StateOf(const main_f::TMainForm& form) {
  const sprites_u::THeroi& hero = *sprites_u::Hero;
  TGameState state{HeroTileX, HeroTileY, hero.MoveBits, hero.Facing, hero.CurrentPattern(),
                   HeroOffsetX, HeroOffsetY, hero.Phase, hero.Standing, {}, {}};
  for (int i = 0; i < form.NpcRoster->Count(); ++i) {
    const auto& npc = dynamic_cast<const sprites_u::TNPC&>(*form.NpcRoster->Objects(i));
    state.Npcs.push_back({form.NpcRoster->Strings(i), npc.Column, npc.Row, npc.TargetColumn,
                          npc.TargetRow, npc.MoveBits, npc.Facing, npc.CurrentPattern(),
                          npc.OffsetX, npc.OffsetY, npc.Phase, npc.Standing});
  }
  const main_f::TStatusRecord& status = form.LastStatus();
  for (int i = 0; i < status.Count; ++i) {
    state.Status.emplace_back(status.Lines[static_cast<std::size_t>(i)].Text.data());
  }
  return state;
}

// Every pixel of the back surface, folded into one number.
std::uint64_t FrameHash(main_f::TMainForm& form) {
  platform::TDirectDrawSurface& surface = form.Draw.Surface();
  std::uint64_t hash = 1469598103934665603ull;
  for (int y = 0; y < surface.Height(); ++y) {
    for (int x = 0; x < surface.Width(); ++x) hash = (hash ^ surface.Pixel(x, y)) * 1099511628211ull;
  }
  return hash;
}

// --- faults that stop ticks for a while --------------------------------------------------------

// The hero walks right and down, "teste" walks towards (9, 2); the fault strikes before tick
// FaultAtTick and lasts SkippedTicks ticks.
constexpr int ScenarioTicks = 12;
constexpr int FaultAtTick = 4;

void StartScenario(main_f::TMainForm& form) {
  form.KeyDown(platform::VK_RIGHT, 0);
  form.KeyDown(platform::VK_DOWN, 0);
  form.Draw.MouseMove(0, 9 * 32 + 5, 2 * 32 + 5);
  form.Draw.MouseUp(platform::TMouseButton::mbLeft, 0, 0, 0);
}

struct TFaultCase {
  const char* Name;
  std::function<void(main_f::TMainForm&)> Strike;
  std::function<void(main_f::TMainForm&)> Mend;
  int SkippedTicks;
};

void PrintTo(const TFaultCase& fault, std::ostream* out) { *out << fault.Name; }

class FaultTest : public testing::TestWithParam<TFaultCase> {
 protected:
  static std::unique_ptr<main_f::TMainForm> NewWindow() {
    HeadlessApplication().SetActive(true);
    return std::make_unique<main_f::TMainForm>(HeadlessApplication());
  }
  static void Tick(main_f::TMainForm& form) { form.DrawTimerTimer(&form.DrawTimer, 1); }
};

TEST_P(FaultTest, TicksSkipWhileItLastsAndTheGameGoesOnAsIfNothingHappened) {
  const TFaultCase& fault = GetParam();
  SCOPED_TRACE(fault.Name);
  std::vector<TGameState> states;
  std::vector<std::uint64_t> frames;
  {
    auto form = NewWindow();
    StartScenario(*form);
    for (int tick = 1; tick <= ScenarioTicks; ++tick) {
      Tick(*form);
      states.push_back(StateOf(*form));
      frames.push_back(FrameHash(*form));
    }
  }
  // Worked out from the movement rules: steps of 4.5 to the right from offset 0 cross into
  // column 2 at 22.5 (tick 5) and into 3 at 22 (tick 12); downwards from 16, into row 2 at 20.5
  // (tick 1) and into row 3 at 20 (tick 8), then 6 is left.
  ASSERT_EQ(states.back().TileX, 3);
  ASSERT_EQ(states.back().TileY, 3);
  ASSERT_EQ(states.back().OffsetX, -10.0);
  ASSERT_EQ(states.back().OffsetY, 6.0);

  auto form = NewWindow();
  StartScenario(*form);
  for (int tick = 1; tick <= ScenarioTicks; ++tick) {
    SCOPED_TRACE(testing::Message() << "tick " << tick);
    if (tick == FaultAtTick) {
      const TGameState before = StateOf(*form);
      fault.Strike(*form);
      for (int skipped = 0; skipped < fault.SkippedTicks; ++skipped) {
        Tick(*form);
        ASSERT_EQ(StateOf(*form), before) << "a skipped tick changed the game";
      }
      fault.Mend(*form);
    }
    Tick(*form);
    ASSERT_EQ(StateOf(*form), states[static_cast<std::size_t>(tick - 1)]);
    EXPECT_EQ(FrameHash(*form), frames[static_cast<std::size_t>(tick - 1)])
        << "the frame differs from the one drawn without the fault";
  }
}

void Nothing(main_f::TMainForm&) {}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultTest,
    testing::Values(
        TFaultCase{"surfaces lost and restored at once",
                   [](main_f::TMainForm& f) { f.Draw.LoseSurfaces(); }, Nothing, 0},
        TFaultCase{"surfaces lost and not restorable for a while",
                   [](main_f::TMainForm& f) {
                     f.Draw.Faults.RestoreFails = true;
                     f.Draw.LoseSurfaces();
                   },
                   [](main_f::TMainForm& f) { f.Draw.Faults.RestoreFails = false; }, 5},
        TFaultCase{"surfaces lost while the window is resized",
                   [](main_f::TMainForm& f) {
                     f.Draw.Faults.RestoreFails = true;
                     f.Draw.LoseSurfaces();
                     f.ResizeClient(640, 480);
                   },
                   [](main_f::TMainForm& f) {
                     f.ResizeClient(475, 264);
                     f.Draw.Faults.RestoreFails = false;
                   },
                   3},
        TFaultCase{"minimized, then restored",
                   [](main_f::TMainForm& f) { SendWindowEvent(f, SDL_WINDOWEVENT_MINIMIZED); },
                   [](main_f::TMainForm& f) { SendWindowEvent(f, SDL_WINDOWEVENT_RESTORED); }, 4},
        TFaultCase{"minimized, then maximized to the same size",
                   [](main_f::TMainForm& f) { SendWindowEvent(f, SDL_WINDOWEVENT_MINIMIZED); },
                   [](main_f::TMainForm& f) { SendWindowEvent(f, SDL_WINDOWEVENT_MAXIMIZED); }, 2},
        TFaultCase{"sized to nothing by the system",
                   [](main_f::TMainForm& f) { SendWindowEvent(f, SDL_WINDOWEVENT_SIZE_CHANGED, 0, 0); },
                   [](main_f::TMainForm& f) {
                     SendWindowEvent(f, SDL_WINDOWEVENT_SIZE_CHANGED, 475, 264);
                   },
                   4},
        TFaultCase{"no width",
                   [](main_f::TMainForm& f) { f.ResizeClient(0, 264); },
                   [](main_f::TMainForm& f) { f.ResizeClient(475, 264); }, 3},
        TFaultCase{"no height",
                   [](main_f::TMainForm& f) { f.ResizeClient(475, 0); },
                   [](main_f::TMainForm& f) { f.ResizeClient(475, 264); }, 3},
        TFaultCase{"lost while sized to nothing",
                   [](main_f::TMainForm& f) {
                     f.ResizeClient(0, 0);
                     f.Draw.LoseSurfaces();
                   },
                   [](main_f::TMainForm& f) { f.ResizeClient(475, 264); }, 3}),
    [](const testing::TestParamInfo<TFaultCase>& info) {
      std::string name;
      for (const char* c = info.param.Name; *c; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        if (*c == ' ') name += '_';
      }
      return name;
    });

// --- a drawing surface that never came up ----------------------------------------------------

TEST(SurfaceSetUpFaultTest, TheWindowTakesEveryLaterEventAndTheTimerNeverTicks) {
  platform::TApplication& application = HeadlessApplication();
  application.SetActive(true);
  platform::TDXDraw::FaultsOfNewSurfaces.InitializeFails = true;
  auto form = std::make_unique<main_f::TMainForm>(application);
  platform::TDXDraw::FaultsOfNewSurfaces.InitializeFails = false;
  ASSERT_EQ(application.LastMessage(), "The drawing surface could not be initialized");

  std::uint64_t now = 0;
  form->DrawTimer.SetClock([&now] { return now; });
  form->Show();
  const std::function<void()> events[] = {
      [&] { form->KeyDown(platform::VK_DOWN, 0); },
      [&] { form->Draw.MouseMove(0, 100, 70); },
      [&] { form->Draw.MouseUp(platform::TMouseButton::mbLeft, 0, 100, 70); },
      [&] { SendWindowEvent(*form, SDL_WINDOWEVENT_EXPOSED); },
      [&] { SendWindowEvent(*form, SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600); },
      [&] { form->Draw.LoseSurfaces(); },
      [&] { SendWindowEvent(*form, SDL_WINDOWEVENT_FOCUS_LOST); },
      [&] { SendWindowEvent(*form, SDL_WINDOWEVENT_FOCUS_GAINED); },
      [&] { form->KeyDown(platform::VK_RIGHT, 0); },
  };
  int index = 0;
  for (const auto& event : events) {
    SCOPED_TRACE(testing::Message() << "event " << index++);
    event();
    now += 1000;
    application.Idle();
    EXPECT_EQ(application.MillisecondsUntilNextTimer(), -1) << "no timer may be waiting";
    EXPECT_FALSE(form->Draw.CanDraw());
    EXPECT_EQ(form->LastStatus().Count, 0) << "no tick ever drew the overlay";
    EXPECT_EQ(HeroOffsetX, 0.0);
    EXPECT_EQ(HeroOffsetY, 16.0);
    EXPECT_EQ(form->Draw.Surface().Width(), 0);
  }
  EXPECT_EQ(form->ClientWidth(), 800) << "the window itself still follows its size";
  EXPECT_EQ(sprites_u::Hero->MoveBits, sprites_u::MoveRight) << "the handlers still ran";
  form.reset();
  EXPECT_EQ(sprites_u::Hero, nullptr);
}

// --- the real program ------------------------------------------------------------------------

std::filesystem::path BuiltProgram(const char* name) {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / name;
}

bool OnPath(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The environment a child starts with: PATH, the sanitizers' settings, then these. The system's
// D-Bus library keeps a buffer past exit that the leak check would count against the game.
std::vector<std::string> ChildEnvironment(const std::filesystem::path& scratch,
                                          std::initializer_list<std::string> extra) {
  const std::filesystem::path suppressions = scratch / "lsan.supp";
  std::ofstream(suppressions) << "leak:libdbus-1.so\n";
  std::vector<std::string> env = {"LSAN_OPTIONS=suppressions=" + suppressions.string()};
  for (const char* keep : {"PATH", "HOME", "ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* value = std::getenv(keep)) env.push_back(std::string(keep) + "=" + value);
  }
  env.insert(env.end(), extra);
  return env;
}

class TChild {
 public:
  // Starts the program with its output going to files in a fresh directory.
  TChild(const std::vector<std::string>& argv, const std::vector<std::string>& env,
         const std::filesystem::path& outputDir) {
    out_ = outputDir / "stdout";
    err_ = outputDir / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~TChild() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  TChild(const TChild&) = delete;
  TChild& operator=(const TChild&) = delete;

  bool Started() const { return pid_ > 0; }
  // The exit status, or nothing when it is still running after the timeout (it is then killed).
  std::optional<int> Wait(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!status_) {
      int raw = 0;
      if (waitpid(pid_, &raw, WNOHANG) == pid_) {
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      } else if (std::chrono::steady_clock::now() > end) {
        return std::nullopt;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    return status_;
  }
  std::string Stdout() const { return ReadFile(out_); }
  std::string Stderr() const { return ReadFile(err_); }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::filesystem::path out_, err_;
};

std::filesystem::path ScratchDirectory(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("kelmoran-fault-" + name + "-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

// Runs a shell command under the display; its standard output, trailing newline removed.
std::string Shell(const std::string& display, const std::string& command) {
  FILE* pipe = popen(("DISPLAY=" + display + " " + command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return {};
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  pclose(pipe);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// A private X server on a free display number.
class TXvfb {
 public:
  TXvfb() {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::vector<std::string> argv = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen",
                                           "0", "800x600x24", "-noreset", "-nolisten", "tcp"};
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string number;
    char c = 0;
    while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~TXvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  TXvfb(const TXvfb&) = delete;
  TXvfb& operator=(const TXvfb&) = delete;
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// Under a sanitizer build the program's exit also runs the leak check: a clean exit then shows
// that the sprite container freed every actor.
TEST(ProgramFaultTest, ClosingTheWindowMidWalkEndsTheProgramCleanly) {
  for (const char* tool : {"Xvfb", "xdotool"}) {
    if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  const std::filesystem::path game = BuiltProgram("kelmoran");
  const std::filesystem::path closer = BuiltProgram("kelmoran-wm-delete-window");
  ASSERT_TRUE(std::filesystem::exists(game)) << game;
  ASSERT_TRUE(std::filesystem::exists(closer)) << closer;

  TXvfb server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  const std::filesystem::path scratch = ScratchDirectory("close");
  TChild child({game.string()}, ChildEnvironment(scratch, {"DISPLAY=" + server.Display()}),
               scratch);
  ASSERT_TRUE(child.Started());

  const std::string window =
      Shell(server.Display(), "timeout 30 xdotool search --sync --onlyvisible --class Kelmoran");
  ASSERT_FALSE(window.empty()) << "the window never appeared; stderr:\n" << child.Stderr();
  const std::string id = window.substr(0, window.find('\n'));
  bool focused = false;
  for (int i = 0; i < 100 && !focused; ++i) {
    focused = Shell(server.Display(), "xdotool getwindowfocus") == id;
    if (!focused) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(focused) << "the window never got the keyboard focus";

  Shell(server.Display(), "xdotool keydown Right");
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  Shell(server.Display(), closer.string() + " " + id);
  const std::optional<int> status = child.Wait(std::chrono::seconds(30));
  Shell(server.Display(), "xdotool keyup Right");

  const std::string errors = child.Stderr();
  ASSERT_TRUE(status.has_value()) << "still running 30 s after the close request";
  EXPECT_EQ(*status, 0) << errors;
  EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
  std::filesystem::remove_all(scratch);
}

TEST(ProgramFaultTest, WithoutADisplayItSaysSoInOneLineAndExitsWithStatusOne) {
  const std::filesystem::path game = BuiltProgram("kelmoran");
  ASSERT_TRUE(std::filesystem::exists(game)) << game;
  // Nothing names a display or a video driver; with a login's session directory present, SDL
  // goes looking for a display before it gives up.
  for (const bool sessionDirectory : {false, true}) {
    SCOPED_TRACE(sessionDirectory ? "with a session directory" : "without a session directory");
    const std::filesystem::path scratch = ScratchDirectory("nodisplay");
    const std::filesystem::path runtime = scratch / "runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    TChild child({game.string()},
                 sessionDirectory ? ChildEnvironment(scratch, {"XDG_RUNTIME_DIR=" + runtime.string()})
                                  : ChildEnvironment(scratch, {}),
                 scratch);
    ASSERT_TRUE(child.Started());
    const std::optional<int> status = child.Wait(std::chrono::seconds(30));
    ASSERT_TRUE(status.has_value()) << "still running without a display";
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(child.Stdout(), "");
    const std::string errors = child.Stderr();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "exactly one line:\n" << errors;
    EXPECT_NE(errors.find("display"), std::string::npos) << errors;
    std::filesystem::remove_all(scratch);
  }
}

}  // namespace
}  // namespace kelmoran_test

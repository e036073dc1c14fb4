// The real program when the platform lets it down: closed in the middle of a walk in a real X
// window, or started with no display at all.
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
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace kelmoran_test {
namespace {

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
    if (OnPath(tool)) continue;
    // The test command installs them: under it this is a fault, not a machine's lack.
    const char* installed = std::getenv("KELMORAN_TOOLS_INSTALLED");
    if (installed && std::string(installed) == "1") FAIL() << tool << " is not installed";
    GTEST_SKIP() << tool << " is not installed";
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

/*
 * Reads a whole script from the named file or standard input and runs it in a ReplaySession that
 * writes to standard output. The exit status is 2 for wrong usage, an unreadable script or a line
 * that fails, 1 for an exception outside the script's lines or for failed output, and 0 otherwise.
 */
#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "replay_script.h"

namespace {

constexpr const char* Program = "kelmoran-replay";

bool ReadAll(std::istream& in, std::string& text) {
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  if (argc > 2) {
    std::cerr << "usage: " << Program << " [SCRIPT]\n";
    return 2;
  }
  std::string script;
  if (argc == 2) {
    std::ifstream file(argv[1], std::ios::binary);
    if (!file || !ReadAll(file, script)) {
      std::cerr << Program << ": cannot read script '" << argv[1] << "': " << std::strerror(errno)
                << '\n';
      return 2;
    }
  } else if (!ReadAll(std::cin, script)) {
    std::cerr << Program << ": cannot read the script from standard input\n";
    return 2;
  }

  try {
    kelmoran_replay::ReplaySession session(kelmoran_replay::HeadlessApplication(), std::cout);
    if (const auto error = kelmoran_replay::RunScript(script, session)) {
      // Flushed first so that the states already written come ahead of the message when both
      // streams share a terminal.
      std::cout.flush();
      std::cerr << Program << ": line " << error->Line << ": " << error->Message << '\n';
      return 2;
    }
  } catch (const std::exception& error) {
    std::cout.flush();
    std::cerr << Program << ": " << error.what() << '\n';
    return 1;
  }
  std::cout.flush();
  return std::cout ? 0 : 1;
}

#include "headless_application.h"

#include <cstdlib>

namespace kelmoran_replay {

platform::TApplication& HeadlessApplication() {
  static platform::TApplication* application = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto* created = new platform::TApplication;
    created->ShowMessageBoxes = false;
    created->Initialize();
    return created;
  }();
  return *application;
}

}  // namespace kelmoran_replay

/*
 * Builds the application on the first call, choosing headless video before Initialize runs; later
 * calls return the same object.
 */
#include "headless_application.h"

namespace kelmoran_replay {

platform::TApplication& HeadlessApplication() {
  static platform::TApplication* application = [] {
    platform::TApplication::UseHeadlessVideo();
    auto* created = new platform::TApplication;
    created->OnException = [](const std::string&) {};
    created->Initialize();
    return created;
  }();
  return *application;
}

}  // namespace kelmoran_replay

#pragma once

#include "platform/application.h"

namespace kelmoran_replay {

// The one headless application of a process, for replay sessions and tests alike: the dummy
// video driver (no display needed or used) and no message boxes: an error goes to the
// ErrorRecord watching, if any. Created on first use and kept for the process's life.
platform::TApplication& HeadlessApplication();

}  // namespace kelmoran_replay

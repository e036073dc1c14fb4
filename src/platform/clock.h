#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// A millisecond clock that only ever moves forward; replaceable so tests can drive time.
using MillisecondClock = std::function<std::uint64_t()>;

MillisecondClock SystemClock();

}  // namespace platform

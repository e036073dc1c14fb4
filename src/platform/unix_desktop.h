#pragma once

#include "target.h"

namespace platform {

// A Unix desktop, where the display is named in the environment: X11 or Wayland.
class UnixDesktop : public Target {
 public:
  bool NoDisplayNamed() const override;
  void SkipUnreachableDrivers() override;
};

}  // namespace platform

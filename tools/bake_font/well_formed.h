#pragma once

#include "platform/bitmap_font.h"

namespace platform {

// False when coverage lies outside the face's bytes, a box is negative or the glyphs are out of
// order. The canvas trusts its faces: they are checked when baked and by the tests.
bool WellFormed(const TBitmapFace& face);

}  // namespace platform

/*
 * Checks the missing-glyph box and each glyph against the coverage bytes, and requires strictly
 * rising code points.
 */
#include "well_formed.h"

#include <cstddef>

namespace platform {

bool WellFormed(const TBitmapFace& face) {
  const auto glyphFits = [&face](const TBitmapGlyph& glyph) {
    if (glyph.BoxWidth < 0 || glyph.BoxRows < 0 || glyph.Width < 0 || glyph.Height < 0) {
      return false;
    }
    const std::size_t bytes = static_cast<std::size_t>(glyph.Width) * glyph.Height;
    // Subtracting avoids a sum that could wrap. With 100 bytes, a 4 by 3 glyph at 90 fails: 12 >
    // 10.
    return glyph.Coverage <= face.Coverage.size() && bytes <= face.Coverage.size() - glyph.Coverage;
  };
  if (face.Height < 0 || !glyphFits(face.Missing)) return false;
  for (std::size_t i = 0; i < face.Glyphs.size(); ++i) {
    if (!glyphFits(face.Glyphs[i])) return false;
    if (i > 0 && face.Glyphs[i - 1].CodePoint >= face.Glyphs[i].CodePoint) return false;
  }
  return true;
}

}  // namespace platform

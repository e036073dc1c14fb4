#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bitmap_font.h"

namespace platform {

// A bitmap face together with the tables it views.
class BakedFace {
 public:
  BakedFace() = default;
  BakedFace(const BakedFace&) = delete;
  BakedFace& operator=(const BakedFace&) = delete;
  BakedFace(BakedFace&&) = default;
  BakedFace& operator=(BakedFace&&) = default;

  TBitmapFace Face() const {
    TBitmapFace face = Metrics;
    face.Glyphs = Glyphs;
    face.Coverage = Coverage;
    return face;
  }

  TBitmapFace Metrics;  // everything but the tables
  std::vector<TBitmapGlyph> Glyphs;
  std::vector<std::uint8_t> Coverage;
};

// The given characters of a TrueType face as SDL_ttf draws them shaded at this size: each one's
// coverage, box and advance, measured with the HarfBuzz shaping SDL_ttf uses. Characters the
// face lacks, or that the shaper does not give as a glyph of their own, are left out: they draw
// as the face's missing-glyph box, which is baked too. Style only labels the face; the TrueType
// bytes must already be that style. Throws EPlatformError when the face cannot be opened, or
// when it shapes some pair of the characters other than as their two advances (kerning, a
// ligature, a mark, a vertical shift), which the bitmap face does not reproduce.
BakedFace BakeFace(std::span<const std::byte> trueType, int size, int pixelsPerInch,
                    TFontStyles style, std::span<const char32_t> characters);

// Printable ASCII and Latin-1, and the replacement character that malformed UTF-8 reads as.
std::vector<char32_t> LatinCharacters();

// C++ source that defines `const platform::TBitmapFace <name>` holding the face, where name
// may be qualified by namespaces ("art::OverlayFace").
std::string FaceSource(const BakedFace& baked, std::string_view qualifiedName,
                       std::string_view origin);

}  // namespace platform

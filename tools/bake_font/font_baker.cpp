#include "font_baker.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>

#include "platform/object.h"
#include "well_formed.h"

namespace platform {

namespace {

[[noreturn]] void Fail(const std::string& what) { throw EPlatformError("font baking: " + what); }

std::string Utf8(char32_t point) {
  std::string out;
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (point >> 18));
    out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
  return out;
}

std::string CodePointName(char32_t point) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04lX", static_cast<unsigned long>(point));
  return name;
}

std::int16_t Narrow(int value) {
  if (value < std::numeric_limits<std::int16_t>::min() ||
      value > std::numeric_limits<std::int16_t>::max()) {
    Fail("a glyph measure does not fit 16 bits");
  }
  return static_cast<std::int16_t>(value);
}

// Each resource frees itself, so a constructor that fails half-way leaves nothing behind.
template <class T, void (*Release)(T*)>
struct Releaser {
  void operator()(T* held) const { Release(held); }
};
template <class T, void (*Release)(T*)>
using Owned = std::unique_ptr<T, Releaser<T, Release>>;

// SDL_ttf started for as long as it lives.
class TtfSession {
 public:
  TtfSession() {
    if (TTF_Init() != 0) Fail(std::string("cannot start SDL_ttf: ") + TTF_GetError());
  }
  ~TtfSession() { TTF_Quit(); }
  TtfSession(const TtfSession&) = delete;
  TtfSession& operator=(const TtfSession&) = delete;
};
void DoneFreeType(FT_LibraryRec_* library) { FT_Done_FreeType(library); }
void DoneFace(FT_FaceRec_* face) { FT_Done_Face(face); }

// SDL_ttf and, beside it, the same face, size and hinting as SDL_ttf gives its own shaper.
class BakingFont {
 public:
  BakingFont(std::span<const std::byte> trueType, int size, int pixelsPerInch) {
    SDL_RWops* bytes = SDL_RWFromConstMem(trueType.data(), static_cast<int>(trueType.size()));
    const auto dpi = static_cast<unsigned>(pixelsPerInch);
    font_.reset(bytes ? TTF_OpenFontDPIRW(bytes, 1, size, dpi, dpi) : nullptr);
    if (!font_) Fail(std::string("cannot open the font: ") + TTF_GetError());
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) Fail("cannot start FreeType");
    library_.reset(library);
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library_.get(), reinterpret_cast<const FT_Byte*>(trueType.data()),
                           static_cast<FT_Long>(trueType.size()), 0, &face) != 0) {
      Fail("FreeType cannot open the font");
    }
    face_.reset(face);
    FT_CharMap unicode = nullptr;
    for (int i = 0; i < face->num_charmaps && !unicode; ++i) {
      const FT_CharMap map = face->charmaps[i];
      if (map->platform_id == 3 && map->encoding_id == 10) unicode = map;
    }
    for (int i = 0; i < face->num_charmaps && !unicode; ++i) {
      const FT_CharMap map = face->charmaps[i];
      if ((map->platform_id == 3 && (map->encoding_id == 1 || map->encoding_id == 0)) ||
          (map->platform_id == 2 && map->encoding_id == 1) || map->platform_id == 0) {
        unicode = map;
      }
    }
    if (unicode) FT_Set_Charmap(face, unicode);
    if (!FT_IS_SCALABLE(face) ||
        FT_Set_Char_Size(face, 0, size * 64, static_cast<FT_UInt>(pixelsPerInch),
                         static_cast<FT_UInt>(pixelsPerInch)) != 0) {
      Fail("the font cannot be scaled");
    }
    shaper_.reset(hb_ft_font_create(face, nullptr));
    hb_ft_font_set_load_flags(shaper_.get(), FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL);
    buffer_.reset(hb_buffer_create());
    if (!hb_buffer_allocation_successful(buffer_.get())) Fail("cannot shape");
  }
  BakingFont(const BakingFont&) = delete;
  BakingFont& operator=(const BakingFont&) = delete;

  TTF_Font* Font() const { return font_.get(); }
  unsigned IndexOf(char32_t point) const { return FT_Get_Char_Index(face_.get(), point); }

  // The shaped glyphs of a text.
  std::span<const hb_glyph_info_t> Shape(const std::string& text,
                                         std::span<const hb_glyph_position_t>& positions) {
    hb_buffer_reset(buffer_.get());
    hb_buffer_set_direction(buffer_.get(), HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer_.get(), HB_SCRIPT_UNKNOWN);
    hb_buffer_add_utf8(buffer_.get(), text.data(), static_cast<int>(text.size()), 0,
                       static_cast<int>(text.size()));
    hb_shape(shaper_.get(), buffer_.get(), nullptr, 0);
    if (!hb_buffer_allocation_successful(buffer_.get())) Fail("cannot shape");
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer_.get(), &count);
    const hb_glyph_position_t* placed = hb_buffer_get_glyph_positions(buffer_.get(), &count);
    positions = std::span(placed, count);
    return std::span(infos, count);
  }

 private:
  // Members go in reverse: the shaper before its face, the faces before their libraries.
  TtfSession ttf_;
  Owned<TTF_Font, TTF_CloseFont> font_;
  Owned<FT_LibraryRec_, DoneFreeType> library_;
  Owned<FT_FaceRec_, DoneFace> face_;
  Owned<hb_font_t, hb_font_destroy> shaper_;
  Owned<hb_buffer_t, hb_buffer_destroy> buffer_;
};

// One character's advance alone, or nothing when the shaper does not give it as its own glyph
// moved only sideways (a soft hyphen, say, which it hides).
std::optional<std::int32_t> AdvanceOf(BakingFont& font, char32_t point, unsigned index) {
  std::span<const hb_glyph_position_t> positions;
  const auto infos = font.Shape(Utf8(point), positions);
  if (infos.size() != 1 || infos[0].codepoint != index || positions[0].x_offset != 0 ||
      positions[0].y_offset != 0 || positions[0].y_advance != 0) {
    return std::nullopt;
  }
  return positions[0].x_advance;
}

// The glyph's box and its inked pixels as SDL_ttf renders it alone on a line.
TBitmapGlyph RenderGlyph(BakingFont& font, char32_t point, std::vector<std::uint8_t>& coverage) {
  TBitmapGlyph glyph;
  glyph.CodePoint = point;
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  if (TTF_GlyphMetrics32(font.Font(), point, &minX, &maxX, &minY, &maxY, nullptr) != 0) {
    Fail(std::string("no metrics: ") + TTF_GetError());
  }
  glyph.BoxLeft = Narrow(minX);
  glyph.BoxWidth = Narrow(maxX - minX);
  glyph.BoxTop = Narrow(maxY);
  glyph.BoxRows = Narrow(maxY - minY);
  glyph.Coverage = static_cast<std::uint32_t>(coverage.size());
  // Alone on its line the glyph's pen is at 0 and the line starts where its box does.
  const int ascent = TTF_FontAscent(font.Font());
  const int xStart = std::max(0, -minX);
  const int yStart = std::max(0, maxY - ascent);
  SDL_Surface* alone = TTF_RenderUTF8_Shaded(
      font.Font(), Utf8(point).c_str(), SDL_Color{255, 255, 255, 255}, SDL_Color{0, 0, 0, 255});
  if (!alone) return glyph;  // nothing inked; the box still counts
  if (alone->format->BytesPerPixel != 1) {
    SDL_FreeSurface(alone);
    Fail("SDL_ttf's shaded text is not 8-bit");
  }
  int left = alone->w, top = alone->h, right = 0, bottom = 0;
  for (int v = 0; v < alone->h; ++v) {
    const auto* row = static_cast<const Uint8*>(alone->pixels) + v * alone->pitch;
    for (int u = 0; u < alone->w; ++u) {
      if (!row[u]) continue;
      left = std::min(left, u), right = std::max(right, u + 1);
      top = std::min(top, v), bottom = std::max(bottom, v + 1);
    }
  }
  if (right > left) {
    glyph.Left = Narrow(left - xStart);
    glyph.Top = Narrow(top - yStart);
    glyph.Width = Narrow(right - left);
    glyph.Height = Narrow(bottom - top);
    for (int v = top; v < bottom; ++v) {
      const auto* row = static_cast<const Uint8*>(alone->pixels) + v * alone->pitch;
      coverage.insert(coverage.end(), row + left, row + right);
    }
  }
  SDL_FreeSurface(alone);
  return glyph;
}

// A code point the face does not hold, to have SDL_ttf draw its missing-glyph box.
char32_t Unheld(const BakingFont& font) {
  for (char32_t point = 0xE000; point <= 0xF8FF; ++point) {
    if (font.IndexOf(point) == 0) return point;
  }
  Fail("the face holds every private-use character");
}

}  // namespace

std::vector<char32_t> LatinCharacters() {
  std::vector<char32_t> characters;
  for (char32_t c = 0x20; c <= 0x7E; ++c) characters.push_back(c);
  for (char32_t c = 0xA0; c <= 0xFF; ++c) characters.push_back(c);
  characters.push_back(0xFFFD);
  return characters;
}

BakedFace BakeFace(std::span<const std::byte> trueType, int size, int pixelsPerInch,
                    TFontStyles style, std::span<const char32_t> characters) {
  BakingFont font(trueType, size, pixelsPerInch);
  BakedFace baked;
  baked.Metrics.Size = size;
  baked.Metrics.PixelsPerInch = pixelsPerInch;
  baked.Metrics.Style = style & (fsBold | fsItalic);
  baked.Metrics.Ascent = TTF_FontAscent(font.Font());
  baked.Metrics.Height = TTF_FontHeight(font.Font());

  const char32_t unheld = Unheld(font);
  baked.Metrics.Missing = RenderGlyph(font, unheld, baked.Coverage);
  baked.Metrics.Missing.CodePoint = 0;
  const std::optional<std::int32_t> missingAdvance = AdvanceOf(font, unheld, 0);
  if (!missingAdvance) Fail("the missing-glyph box does not shape as one glyph");
  baked.Metrics.Missing.Advance = *missingAdvance;

  std::vector<char32_t> held;
  for (const char32_t point : characters) {
    if (point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) continue;
    if (font.IndexOf(point) != 0) held.push_back(point);
  }
  std::sort(held.begin(), held.end());
  held.erase(std::unique(held.begin(), held.end()), held.end());
  for (const char32_t point : held) {
    const std::optional<std::int32_t> advance = AdvanceOf(font, point, font.IndexOf(point));
    if (!advance) continue;
    TBitmapGlyph glyph = RenderGlyph(font, point, baked.Coverage);
    glyph.Advance = *advance;
    baked.Glyphs.push_back(glyph);
  }

  // Every pair must shape as its two glyphs with their own advances.
  for (const TBitmapGlyph& first : baked.Glyphs) {
    for (const TBitmapGlyph& second : baked.Glyphs) {
      std::span<const hb_glyph_position_t> positions;
      const auto infos = font.Shape(Utf8(first.CodePoint) + Utf8(second.CodePoint), positions);
      const bool plain = infos.size() == 2 && infos[0].codepoint == font.IndexOf(first.CodePoint) &&
                         infos[1].codepoint == font.IndexOf(second.CodePoint) &&
                         positions[0].x_offset == 0 && positions[0].y_offset == 0 &&
                         positions[1].x_offset == 0 && positions[1].y_offset == 0 &&
                         positions[0].y_advance == 0 && positions[1].y_advance == 0 &&
                         positions[0].x_advance == first.Advance &&
                         positions[1].x_advance == second.Advance;
      if (!plain) {
        Fail(CodePointName(first.CodePoint) + " " + CodePointName(second.CodePoint) +
             " shape as more than their own two advances");
      }
    }
  }
  if (!WellFormed(baked.Face())) Fail("the baked face is not well formed");
  return baked;
}

std::string FaceSource(const BakedFace& baked, std::string_view qualifiedName,
                       std::string_view origin) {
  std::vector<std::string_view> namespaces;
  std::string_view name = qualifiedName;
  for (std::size_t colons = name.find("::"); colons != std::string_view::npos;
       colons = name.find("::")) {
    namespaces.push_back(name.substr(0, colons));
    name.remove_prefix(colons + 2);
  }
  const auto glyphSource = [](const TBitmapGlyph& g) {
    char text[160];
    std::snprintf(text, sizeof text, "{0x%lX, %ld, %d, %d, %d, %d, %d, %d, %d, %d, %lu}",
                  static_cast<unsigned long>(g.CodePoint), static_cast<long>(g.Advance), g.BoxLeft,
                  g.BoxWidth, g.BoxTop, g.BoxRows, g.Left, g.Top, g.Width, g.Height,
                  static_cast<unsigned long>(g.Coverage));
    return std::string(text);
  };
  const TBitmapFace& m = baked.Metrics;
  std::string out;
  out += "// Made by kelmoran-bake-font from " + std::string(origin) + "; do not edit.\n";
  out += "#include <cstdint>\n\n#include \"platform/bitmap_font.h\"\n\nnamespace {\n\n";
  // Only the tables the face has: an empty array is not C++.
  if (!baked.Coverage.empty()) {
    out += "constexpr std::uint8_t FaceCoverage[] = {";
    for (std::size_t i = 0; i < baked.Coverage.size(); ++i) {
      out += (i % 24 == 0 ? "\n   " : "");
      out += " " + std::to_string(baked.Coverage[i]) + ",";
    }
    out += "\n};\n\n";
  }
  if (!baked.Glyphs.empty()) {
    out += "constexpr platform::TBitmapGlyph FaceGlyphs[] = {\n";
    for (const TBitmapGlyph& g : baked.Glyphs) out += "    " + glyphSource(g) + ",\n";
    out += "};\n\n";
  }
  out += "}  // namespace\n\n";
  for (const std::string_view space : namespaces) out += "namespace " + std::string(space) + " {\n";
  out += "\nextern const platform::TBitmapFace " + std::string(name) + ";\n";
  out += "const platform::TBitmapFace " + std::string(name) + " = {\n";
  out += "    " + std::to_string(m.Size) + ", " + std::to_string(m.PixelsPerInch) + ", " +
         std::to_string(m.Style) + ", " + std::to_string(m.Ascent) + ", " +
         std::to_string(m.Height) + ",\n";
  out += "    " + glyphSource(m.Missing) + ",\n";
  out += std::string("    ") + (baked.Glyphs.empty() ? "{}" : "FaceGlyphs") + ",\n";
  out += std::string("    ") + (baked.Coverage.empty() ? "{}" : "FaceCoverage") + ",\n};\n\n";
  for (auto space = namespaces.rbegin(); space != namespaces.rend(); ++space) {
    out += "}  // namespace " + std::string(*space) + "\n";
  }
  return out;
}

}  // namespace platform

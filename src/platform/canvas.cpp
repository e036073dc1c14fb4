#include "canvas.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "dx_draw.h"

namespace platform {

namespace {

// 26.6 fixed point down to whole pixels, rounding towards minus infinity.
constexpr int FloorPixels(int value) { return (value & -64) / 64; }

// The length up to the first NUL, as the text is read.
std::size_t TextLength(std::string_view text) {
  const std::size_t nul = text.find('\0');
  return nul == std::string_view::npos ? text.size() : nul;
}

constexpr char32_t ReplacementCharacter = 0xFFFD;

// A byte that starts no well-formed UTF-8 sequence reads as one U+FFFD.
char32_t NextCodePoint(const unsigned char*& at, const unsigned char* end) {
  const unsigned lead = *at++;
  if (lead < 0x80) return lead;
  int follow = 0;
  char32_t point = 0, least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    follow = 1, point = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    follow = 2, point = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    follow = 3, point = lead & 0x07, least = 0x10000;
  } else {
    return ReplacementCharacter;
  }
  if (end - at < follow) return ReplacementCharacter;
  for (int i = 0; i < follow; ++i) {
    const unsigned next = at[i];
    if ((next & 0xC0) != 0x80) return ReplacementCharacter;
    point = (point << 6) | (next & 0x3F);
  }
  if (point < least || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) {
    return ReplacementCharacter;
  }
  at += follow;
  return point;
}

const TBitmapFace& FaceFor(const TFont& font) {
  const TFontStyles style = font.Style & (fsBold | fsItalic);
  for (const TBitmapFace& face : font.Faces) {
    if (face.Size == font.Size && face.PixelsPerInch == font.PixelsPerInch && face.Style == style) {
      return face;
    }
  }
  throw EPlatformError("the canvas font has no face of " + std::to_string(font.Size) + " points" +
                       ((style & fsBold) ? " bold" : "") + ((style & fsItalic) ? " italic" : ""));
}

const TBitmapGlyph& GlyphOf(const TBitmapFace& face, char32_t point) {
  const auto found = std::lower_bound(
      face.Glyphs.begin(), face.Glyphs.end(), point,
      [](const TBitmapGlyph& glyph, char32_t wanted) { return glyph.CodePoint < wanted; });
  return found != face.Glyphs.end() && found->CodePoint == point ? *found : face.Missing;
}

struct PlacedGlyph {
  const TBitmapGlyph* Glyph;
  int X;  // whole pixels of the pen
};

// Kept from one text to the next, so that a frame allocates nothing once warm; one thread draws.
std::vector<PlacedGlyph> placedScratch;
std::vector<std::uint8_t> coverageScratch;

struct TextLine {
  int Width = 0;
  int Height = 0;
  int XStart = 0;
  int YStart = 0;
};

// The line's box holds every glyph's box, the whole advance and the face's full height.
TextLine Layout(const TBitmapFace& face, std::string_view text) {
  const auto* at = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = at + TextLength(text);
  TextLine line;
  placedScratch.clear();
  int x = 0;
  int minX = 0, maxX = 0, minY = 0, maxY = face.Height;
  while (at < end) {
    const TBitmapGlyph& glyph = GlyphOf(face, NextCodePoint(at, end));
    const int penX = FloorPixels(x);
    x += glyph.Advance;
    placedScratch.push_back(PlacedGlyph{&glyph, penX});
    const int left = penX + glyph.BoxLeft;
    const int top = face.Ascent - glyph.BoxTop;
    minX = std::min(minX, left);
    maxX = std::max(maxX, left + glyph.BoxWidth);
    minY = std::min(minY, top);
    maxY = std::max(maxY, top + glyph.BoxRows);
  }
  maxX = std::max(maxX, FloorPixels(x));
  line.XStart = minX < 0 ? -minX : 0;
  line.YStart = minY < 0 ? -minY : 0;
  line.Width = maxX - minX;
  line.Height = maxY - minY;
  return line;
}

// Glyphs may overlap: their coverage is ORed into one buffer of the line's box.
const std::vector<std::uint8_t>& Coverage(const TBitmapFace& face, const TextLine& line) {
  const int width = line.Width;
  const int height = line.Height;
  std::vector<std::uint8_t>& coverage = coverageScratch;
  coverage.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  for (const PlacedGlyph& placed : placedScratch) {
    const TBitmapGlyph& glyph = *placed.Glyph;
    const int left = line.XStart + placed.X + glyph.Left;
    const int top = line.YStart + glyph.Top;
    const int u0 = std::max(0, -left), u1 = std::min<int>(glyph.Width, width - left);
    const int v0 = std::max(0, -top), v1 = std::min<int>(glyph.Height, height - top);
    for (int v = v0; v < v1; ++v) {
      // Rows start at u0, so a glyph reaching left of the box is never indexed before it.
      const std::uint8_t* in = face.Coverage.data() + glyph.Coverage +
                               static_cast<std::size_t>(v) * static_cast<std::size_t>(glyph.Width);
      std::uint8_t* out = coverage.data() + static_cast<std::size_t>((top + v) * width);
      in += u0, out += left + u0;
      for (int u = 0; u < u1 - u0; ++u) out[u] |= in[u];
    }
  }
  return coverage;
}

// Coverage i lies i/255 of the way from the background to the foreground, truncated.
std::uint32_t Shade(int i, TColor fore, TColor back) {
  std::uint32_t pixel = 0;
  for (const int shift : {0, 8, 16}) {
    const int from = static_cast<int>((back >> shift) & 0xFF);
    const int to = static_cast<int>((fore >> shift) & 0xFF);
    pixel = pixel << 8 | static_cast<std::uint32_t>(from + i * (to - from) / 255);
  }
  return pixel;
}

// Clipped as a blit is.
void WriteShades(SDL_Surface& target, int x, int y, const TextLine& line,
                 const std::vector<std::uint8_t>& coverage, TColor fore, TColor back) {
  const int width = line.Width;
  int fromX = 0, fromY = 0, across = width, down = line.Height;
  const SDL_Rect& clip = target.clip_rect;
  if (x < clip.x) fromX = clip.x - x, across -= fromX, x = clip.x;
  if (y < clip.y) fromY = clip.y - y, down -= fromY, y = clip.y;
  across = std::min(across, clip.x + clip.w - x);
  down = std::min(down, clip.y + clip.h - y);
  // Worked out once a text rather than once a pixel: the overlay is drawn on every tick.
  std::array<std::uint32_t, 256> shades;
  for (int i = 0; i < 256; ++i) shades[static_cast<std::size_t>(i)] = Shade(i, fore, back);
  for (int v = 0; v < down; ++v) {
    const std::uint8_t* in = &coverage[static_cast<std::size_t>((fromY + v) * width + fromX)];
    auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(target.pixels) +
                                                 (y + v) * target.pitch) +
                x;
    for (int u = 0; u < across; ++u) out[u] = shades[in[u]];
  }
}

}  // namespace

TSize TCanvas::TextExtent(std::string_view text) {
  const TextLine line = Layout(FaceFor(Font), text);
  return TSize{line.Width, line.Height};
}

void TCanvas::TextOut(int x, int y, std::string_view text) {
  if (text.empty()) return;
  const TBitmapFace& face = FaceFor(Font);
  SDL_Surface* target = surface_.Picture();
  if (!target) return;
  const TextLine line = Layout(face, text);
  if (line.Width > 0) {
    WriteShades(*target, x, y, line, Coverage(face, line), Font.Color, Brush.Color);
  }
  if (OnTextOut) OnTextOut(x, y, TSize{line.Width, line.Height}, text);
}

}  // namespace platform

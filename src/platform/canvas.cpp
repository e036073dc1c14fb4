#include "canvas.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dx_draw.h"

namespace platform {

namespace {

SDL_Color ToSdl(TColor color) {
  return SDL_Color{static_cast<Uint8>(color & 0xFF), static_cast<Uint8>((color >> 8) & 0xFF),
                   static_cast<Uint8>((color >> 16) & 0xFF), 255};
}

// 26.6 fixed point down to whole pixels, rounding towards minus infinity.
constexpr int FloorPixels(int value) { return (value & -64) / 64; }

// The length up to the first NUL, as the renderer reads its text.
std::size_t TextLength(std::string_view text) {
  const std::size_t nul = text.find('\0');
  return nul == std::string_view::npos ? text.size() : nul;
}

// A NUL-terminated copy on the stack for the short texts of every frame.
class TCString {
 public:
  explicit TCString(std::string_view text) {
    const std::size_t length = TextLength(text);
    if (length < local_.size()) {
      std::memcpy(local_.data(), text.data(), length);
      local_[length] = '\0';
      pointer_ = local_.data();
    } else {
      long_.assign(text.substr(0, length));
      pointer_ = long_.c_str();
    }
  }
  const char* c_str() const { return pointer_; }

 private:
  std::array<char, 256> local_;
  std::string long_;
  const char* pointer_ = nullptr;
};

// The code point starting at text[at], or 0 where the bytes are not well-formed UTF-8.
Uint32 CodePointAt(const char* text, std::size_t length, std::size_t at) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  if (at >= length) return 0;
  const unsigned lead = bytes[at];
  int follow = 0;
  Uint32 point = 0;
  if (lead < 0x80) return lead;
  if ((lead & 0xE0) == 0xC0) follow = 1, point = lead & 0x1F;
  else if ((lead & 0xF0) == 0xE0) follow = 2, point = lead & 0x0F;
  else if ((lead & 0xF8) == 0xF0) follow = 3, point = lead & 0x07;
  else return 0;
  if (at + static_cast<std::size_t>(follow) >= length) return 0;
  for (int i = 1; i <= follow; ++i) {
    const unsigned next = bytes[at + static_cast<std::size_t>(i)];
    if ((next & 0xC0) != 0x80) return 0;
    point = (point << 6) | (next & 0x3F);
  }
  return point;
}

// UTF-8 of one code point; returns false for values UTF-8 cannot hold.
bool EncodeUtf8(Uint32 point, char (&out)[5]) {
  if (point < 0x80) {
    out[0] = static_cast<char>(point), out[1] = 0;
  } else if (point < 0x800) {
    out[0] = static_cast<char>(0xC0 | (point >> 6));
    out[1] = static_cast<char>(0x80 | (point & 0x3F)), out[2] = 0;
  } else if (point < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (point >> 12));
    out[1] = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (point & 0x3F)), out[3] = 0;
  } else if (point < 0x110000) {
    out[0] = static_cast<char>(0xF0 | (point >> 18));
    out[1] = static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (point & 0x3F)), out[4] = 0;
  } else {
    return false;
  }
  return true;
}

}  // namespace

// Opens the TrueType face the font asks for, and reopens it only when the font changes.
//
// Shaded text of the plain style is composed here rather than by SDL_ttf, which allocates a
// shaping buffer and a surface for every text: the same face is shaped with HarfBuzz the way
// SDL_ttf shapes it, into one buffer kept for the renderer's life, and the glyphs SDL_ttf
// renders are kept as their coverage and ORed into one line, as SDL_ttf composes them. Anything
// this path cannot vouch for goes to SDL_ttf itself.
class TCanvas::TTextRenderer {
 public:
  TTextRenderer() {
    if (TTF_Init() != 0) throw EPlatformError(std::string("cannot start text: ") + TTF_GetError());
    // Room for the usual texts, so that laying them out later allocates nothing.
    for (TLaidOut& slot : laidOut_) {
      slot.Text.reserve(64);
      slot.Line.Glyphs.reserve(64);
    }
  }
  ~TTextRenderer() {
    CloseShaping();
    if (font_) TTF_CloseFont(font_);
    TTF_Quit();
  }
  TTextRenderer(const TTextRenderer&) = delete;
  TTextRenderer& operator=(const TTextRenderer&) = delete;

  TTF_Font* FontFor(const TFont& font) {
    const bool ownBold = (font.Style & fsBold) && !font.Faces.Bold.empty();
    const std::span<const std::byte> face =
        ownBold || font.Faces.Regular.empty() ? font.Faces.Bold : font.Faces.Regular;
    if (face.empty()) throw EPlatformError("the canvas font has no typeface");
    if (!font_ || face.data() != face_.data() || font.Size != size_ ||
        font.PixelsPerInch != pixelsPerInch_) {
      Open(face, font.Size, font.PixelsPerInch);
    }
    int style = TTF_STYLE_NORMAL;
    if ((font.Style & fsBold) && face.data() != font.Faces.Bold.data()) style |= TTF_STYLE_BOLD;
    if (font.Style & fsItalic) style |= TTF_STYLE_ITALIC;
    if (font.Style & fsUnderline) style |= TTF_STYLE_UNDERLINE;
    if (font.Style & fsStrikeOut) style |= TTF_STYLE_STRIKETHROUGH;
    if (TTF_GetFontStyle(font_) != style) TTF_SetFontStyle(font_, style);
    return font_;
  }

  TSize Extent(TTF_Font* font, std::string_view text) {
    if (Layout(font, text)) return TSize{line_->Width, line_->Height};
    const TCString copy(text);
    TSize size;
    if (TTF_SizeUTF8(font, copy.c_str(), &size.cx, &size.cy) != 0) return TSize{};
    return size;
  }

  void DrawShaded(TTF_Font* font, SDL_Surface* target, int x, int y, std::string_view text,
                  SDL_Color fore, SDL_Color back) {
    if (target->format->BytesPerPixel == 4 && !SDL_MUSTLOCK(target) && Layout(font, text)) {
      if (line_->Width == 0 || Compose(font, target, x, y, fore, back)) return;
    }
    const TCString copy(text);
    Blit(TTF_RenderUTF8_Shaded(font, copy.c_str(), fore, back), target, x, y);
  }

  void DrawBlended(TTF_Font* font, SDL_Surface* target, int x, int y, std::string_view text,
                   SDL_Color fore) {
    const TCString copy(text);
    Blit(TTF_RenderUTF8_Blended(font, copy.c_str(), fore), target, x, y);
  }

 private:
  // A glyph's coverage as SDL_ttf renders it, trimmed to its inked pixels; Left and Top place
  // the first of them relative to the glyph's pen position on the line's top row.
  struct TGlyph {
    bool Loaded = false;
    bool Usable = false;
    int BoxLeft = 0;  // the glyph's box as the renderer measures it
    int BoxWidth = 0;
    int BoxTop = 0;
    int BoxRows = 0;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    std::vector<Uint8> Coverage;
  };
  struct TPlaced {
    const TGlyph* Glyph;
    int X;  // whole pixels of the pen
    int Y;
  };
  struct TLine {
    int Width = 0;
    int Height = 0;
    int XStart = 0;
    int YStart = 0;
    std::vector<TPlaced> Glyphs;
  };

  static void Blit(SDL_Surface* rendered, SDL_Surface* target, int x, int y) {
    if (!rendered) return;
    SDL_Rect place{x, y, rendered->w, rendered->h};
    SDL_BlitSurface(rendered, nullptr, target, &place);
    SDL_FreeSurface(rendered);
  }

  void Open(std::span<const std::byte> face, int size, int pixelsPerInch) {
    SDL_RWops* bytes = SDL_RWFromConstMem(face.data(), static_cast<int>(face.size()));
    const auto dpi = static_cast<unsigned>(pixelsPerInch);
    TTF_Font* opened = bytes ? TTF_OpenFontDPIRW(bytes, 1, size, dpi, dpi) : nullptr;
    if (!opened) throw EPlatformError(std::string("cannot open the font: ") + TTF_GetError());
    if (font_) TTF_CloseFont(font_);
    font_ = opened;
    face_ = face;
    size_ = size;
    pixelsPerInch_ = pixelsPerInch;
    OpenShaping();
  }

  // The same face, size and hinting as SDL_ttf gives its own shaper.
  void OpenShaping() {
    CloseShaping();
    if (FT_Init_FreeType(&library_) != 0) {
      library_ = nullptr;
      return;
    }
    if (FT_New_Memory_Face(library_, reinterpret_cast<const FT_Byte*>(face_.data()),
                           static_cast<FT_Long>(face_.size()), 0, &ftFace_) != 0) {
      ftFace_ = nullptr;
      CloseShaping();
      return;
    }
    FT_CharMap unicode = nullptr;
    for (int i = 0; i < ftFace_->num_charmaps && !unicode; ++i) {
      const FT_CharMap map = ftFace_->charmaps[i];
      if (map->platform_id == 3 && map->encoding_id == 10) unicode = map;
    }
    for (int i = 0; i < ftFace_->num_charmaps && !unicode; ++i) {
      const FT_CharMap map = ftFace_->charmaps[i];
      if ((map->platform_id == 3 && (map->encoding_id == 1 || map->encoding_id == 0)) ||
          (map->platform_id == 2 && map->encoding_id == 1) || map->platform_id == 0) {
        unicode = map;
      }
    }
    if (unicode) FT_Set_Charmap(ftFace_, unicode);
    const auto dpi = static_cast<FT_UInt>(pixelsPerInch_);
    if (!FT_IS_SCALABLE(ftFace_) || FT_Set_Char_Size(ftFace_, 0, size_ * 64, dpi, dpi) != 0) {
      CloseShaping();
      return;
    }
    shaper_ = hb_ft_font_create(ftFace_, nullptr);
    hb_ft_font_set_load_flags(shaper_, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL);
    buffer_ = hb_buffer_create();
    if (!hb_buffer_allocation_successful(buffer_)) {
      CloseShaping();
      return;
    }
    glyphs_.assign(static_cast<std::size_t>(ftFace_->num_glyphs), TGlyph{});
    palettes_.clear();
  }

  void CloseShaping() {
    ForgetLayouts();
    if (buffer_) hb_buffer_destroy(buffer_);
    if (shaper_) hb_font_destroy(shaper_);
    if (ftFace_) FT_Done_Face(ftFace_);
    if (library_) FT_Done_FreeType(library_);
    buffer_ = nullptr;
    shaper_ = nullptr;
    ftFace_ = nullptr;
    library_ = nullptr;
    glyphs_.clear();
  }

  // The glyph for this index, rendered by SDL_ttf from the code point that maps to it.
  const TGlyph* GlyphFor(TTF_Font* font, unsigned index, Uint32 point) {
    if (index >= glyphs_.size()) return nullptr;
    TGlyph& glyph = glyphs_[index];
    if (glyph.Loaded) return glyph.Usable ? &glyph : nullptr;
    glyph.Loaded = true;
    char utf8[5];
    if (point == 0 || FT_Get_Char_Index(ftFace_, point) != index || !EncodeUtf8(point, utf8)) {
      return nullptr;
    }
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    if (TTF_GlyphMetrics32(font, point, &minX, &maxX, &minY, &maxY, nullptr) != 0) return nullptr;
    glyph.BoxLeft = minX;
    glyph.BoxWidth = maxX - minX;
    glyph.BoxTop = maxY;
    glyph.BoxRows = maxY - minY;
    // Alone on its line the glyph's pen is at 0 and the line starts where its box does.
    const int ascent = TTF_FontAscent(font);
    const int xStart = std::max(0, -glyph.BoxLeft);
    const int yStart = std::max(0, glyph.BoxTop - ascent);
    SDL_Surface* alone = TTF_RenderUTF8_Shaded(font, utf8, SDL_Color{255, 255, 255, 255},
                                               SDL_Color{0, 0, 0, 255});
    if (alone) {
      if (alone->format->BytesPerPixel == 1) {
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
          glyph.Left = left - xStart;
          glyph.Top = top - yStart;
          glyph.Width = right - left;
          glyph.Height = bottom - top;
          glyph.Coverage.resize(static_cast<std::size_t>(glyph.Width * glyph.Height));
          for (int v = 0; v < glyph.Height; ++v) {
            const auto* row =
                static_cast<const Uint8*>(alone->pixels) + (top + v) * alone->pitch + left;
            std::memcpy(&glyph.Coverage[static_cast<std::size_t>(v * glyph.Width)], row,
                        static_cast<std::size_t>(glyph.Width));
          }
        }
        glyph.Usable = true;
      }
      SDL_FreeSurface(alone);
    } else {
      // Nothing to draw, as for a glyph without ink or advance; its box still counts.
      glyph.Usable = true;
    }
    return glyph.Usable ? &glyph : nullptr;
  }

  // Where each glyph of the text goes and the line's extent, as SDL_ttf lays them out; false
  // when the text must be left to SDL_ttf.
  bool Layout(TTF_Font* font, std::string_view text) {
    if (!buffer_) return false;
    // The style SDL_ttf reports includes the face's own; only styles it adds itself matter.
    int ownStyle = 0;
    if (ftFace_->style_flags & FT_STYLE_FLAG_BOLD) ownStyle |= TTF_STYLE_BOLD;
    if (ftFace_->style_flags & FT_STYLE_FLAG_ITALIC) ownStyle |= TTF_STYLE_ITALIC;
    if ((TTF_GetFontStyle(font) & ~ownStyle) != TTF_STYLE_NORMAL || TTF_GetFontOutline(font) != 0 ||
        TTF_GetFontHinting(font) != TTF_HINTING_NORMAL || TTF_GetFontSDF(font)) {
      return false;
    }
    const std::size_t length = TextLength(text);
    if (length > 0x3FFFFFFF) return false;
    // The same few texts come every frame, each measured and then drawn: their layouts are
    // kept until the face changes.
    const std::string_view wanted(text.data(), length);
    TLaidOut* slot = &laidOut_[0];
    for (TLaidOut& candidate : laidOut_) {
      if (candidate.Used && candidate.Text == wanted) {
        candidate.LastUse = ++uses_;
        line_ = &candidate.Line;
        return true;
      }
      if (candidate.LastUse < slot->LastUse) slot = &candidate;
    }
    slot->Used = false;
    slot->LastUse = 0;
    line_ = &slot->Line;
    hb_buffer_reset(buffer_);
    hb_buffer_set_direction(buffer_, HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer_, HB_SCRIPT_UNKNOWN);
    hb_buffer_add_utf8(buffer_, text.data(), static_cast<int>(length), 0,
                       static_cast<int>(length));
    hb_shape(shaper_, buffer_, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer_, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer_, &count);
    if (!hb_buffer_allocation_successful(buffer_)) return false;

    const int ascent = TTF_FontAscent(font);
    int x = 0, y = 0;
    int minX = 0, maxX = 0, minY = 0, maxY = TTF_FontHeight(font);
    line_->Glyphs.clear();
    for (unsigned i = 0; i < count; ++i) {
      const Uint32 point = CodePointAt(text.data(), length, infos[i].cluster);
      const TGlyph* glyph = GlyphFor(font, infos[i].codepoint, point);
      if (!glyph) return false;
      const int penX = FloorPixels(x + positions[i].x_offset);
      const int penY = FloorPixels(y + ascent * 64 - positions[i].y_offset);
      x += positions[i].x_advance;
      y += positions[i].y_advance;
      line_->Glyphs.push_back(TPlaced{glyph, penX, penY - ascent});
      const int left = penX + glyph->BoxLeft;
      const int top = penY - glyph->BoxTop;
      minX = std::min(minX, left);
      maxX = std::max(maxX, left + glyph->BoxWidth);
      minY = std::min(minY, top);
      maxY = std::max(maxY, top + glyph->BoxRows);
    }
    maxX = std::max(maxX, FloorPixels(x));
    line_->XStart = minX < 0 ? -minX : 0;
    line_->YStart = minY < 0 ? -minY : 0;
    line_->Width = maxX - minX;
    line_->Height = maxY - minY;
    slot->Text.assign(wanted);
    slot->Used = true;
    slot->LastUse = ++uses_;
    return true;
  }

  // The 256 shades from background to foreground as SDL_ttf makes them, in the target's
  // pixel format.
  const std::array<Uint32, 256>* Shades(TTF_Font* font, const SDL_PixelFormat* format,
                                        SDL_Color fore, SDL_Color back) {
    for (const TShades& shades : palettes_) {
      if (shades.Format == format->format && SameColor(shades.Fore, fore) &&
          SameColor(shades.Back, back)) {
        return &shades.Pixels;
      }
    }
    SDL_Surface* sample = TTF_RenderUTF8_Shaded(font, " ", fore, back);
    if (!sample) return nullptr;
    const SDL_Palette* palette = sample->format->palette;
    if (!palette || palette->ncolors < 256) {
      SDL_FreeSurface(sample);
      return nullptr;
    }
    if (palettes_.size() >= 8) palettes_.erase(palettes_.begin());
    TShades& shades = palettes_.emplace_back();
    shades.Format = format->format;
    shades.Fore = fore;
    shades.Back = back;
    for (int i = 0; i < 256; ++i) {
      const SDL_Color c = palette->colors[i];
      shades.Pixels[static_cast<std::size_t>(i)] = SDL_MapRGBA(format, c.r, c.g, c.b, c.a);
    }
    SDL_FreeSurface(sample);
    return &shades.Pixels;
  }

  static bool SameColor(SDL_Color a, SDL_Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
  }

  // The line's glyphs ORed into one coverage buffer, then written in their shades at (x, y),
  // clipped as a blit is.
  bool Compose(TTF_Font* font, SDL_Surface* target, int x, int y, SDL_Color fore,
               SDL_Color back) {
    const std::array<Uint32, 256>* shades = Shades(font, target->format, fore, back);
    if (!shades) return false;
    const TLine& line = *line_;
    const int width = line.Width;
    const int height = line.Height;
    coverage_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    for (const TPlaced& placed : line.Glyphs) {
      const TGlyph& glyph = *placed.Glyph;
      const int left = line.XStart + placed.X + glyph.Left;
      const int top = line.YStart + placed.Y + glyph.Top;
      const int u0 = std::max(0, -left), u1 = std::min(glyph.Width, width - left);
      const int v0 = std::max(0, -top), v1 = std::min(glyph.Height, height - top);
      for (int v = v0; v < v1; ++v) {
        const Uint8* in = &glyph.Coverage[static_cast<std::size_t>(v * glyph.Width)];
        Uint8* out = &coverage_[static_cast<std::size_t>((top + v) * width + left)];
        int u = u0;
        for (; u + 8 <= u1; u += 8) {
          std::uint64_t a = 0, b = 0;
          std::memcpy(&a, out + u, sizeof a);
          std::memcpy(&b, in + u, sizeof b);
          a |= b;
          std::memcpy(out + u, &a, sizeof a);
        }
        for (; u < u1; ++u) out[u] |= in[u];
      }
    }
    int fromX = 0, fromY = 0, across = width, down = height;
    const SDL_Rect& clip = target->clip_rect;
    if (x < clip.x) fromX = clip.x - x, across -= fromX, x = clip.x;
    if (y < clip.y) fromY = clip.y - y, down -= fromY, y = clip.y;
    across = std::min(across, clip.x + clip.w - x);
    down = std::min(down, clip.y + clip.h - y);
    const Uint32 background = (*shades)[0];
    for (int v = 0; v < down; ++v) {
      const Uint8* in = &coverage_[static_cast<std::size_t>((fromY + v) * width + fromX)];
      auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) +
                                            (y + v) * target->pitch) + x;
      int u = 0;
      // Most of a line is its background: eight uncovered pixels at a time are plain stores.
      for (; u + 8 <= across; u += 8) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, in + u, sizeof eight);
        if (eight == 0) {
          std::fill_n(out + u, 8, background);
        } else {
          for (int i = u; i < u + 8; ++i) out[i] = (*shades)[in[i]];
        }
      }
      for (; u < across; ++u) out[u] = (*shades)[in[u]];
    }
    return true;
  }

  struct TShades {
    Uint32 Format = 0;
    SDL_Color Fore{};
    SDL_Color Back{};
    std::array<Uint32, 256> Pixels{};
  };

  TTF_Font* font_ = nullptr;
  std::span<const std::byte> face_;
  int size_ = 0;
  int pixelsPerInch_ = 0;

  FT_Library library_ = nullptr;
  FT_Face ftFace_ = nullptr;
  hb_font_t* shaper_ = nullptr;
  hb_buffer_t* buffer_ = nullptr;
  std::vector<TGlyph> glyphs_;
  std::vector<TShades> palettes_;
  struct TLaidOut {
    bool Used = false;
    std::uint64_t LastUse = 0;
    std::string Text;
    TLine Line;
  };
  void ForgetLayouts() {
    for (TLaidOut& slot : laidOut_) slot.Used = false, slot.LastUse = 0;
    line_ = nullptr;
  }
  std::array<TLaidOut, 4> laidOut_;
  std::uint64_t uses_ = 0;
  TLine* line_ = nullptr;
  std::vector<Uint8> coverage_;
};

TCanvas::TCanvas(TDirectDrawSurface& surface) : surface_(surface) {}

TCanvas::~TCanvas() = default;

TCanvas::TTextRenderer& TCanvas::Renderer() {
  if (!renderer_) renderer_ = std::make_unique<TTextRenderer>();
  return *renderer_;
}

TSize TCanvas::TextExtent(std::string_view text) {
  TTF_Font* font = Renderer().FontFor(Font);
  return Renderer().Extent(font, text);
}

void TCanvas::TextOut(int x, int y, std::string_view text) {
  if (text.empty() || !surface_.Handle()) return;
  TTF_Font* font = Renderer().FontFor(Font);
  if (Brush.Style == TBrushStyle::bsSolid) {
    Renderer().DrawShaded(font, surface_.Handle(), x, y, text, ToSdl(Font.Color),
                          ToSdl(Brush.Color));
  } else {
    Renderer().DrawBlended(font, surface_.Handle(), x, y, text, ToSdl(Font.Color));
  }
}

}  // namespace platform

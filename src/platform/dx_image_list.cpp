#include "dx_image_list.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "string_list.h"

namespace platform {

namespace {

// Whether a blit from source to target is a plain copy of 32-bit pixels: the same format, no
// colour key, no blending and no modulation.
bool IsPlainCopy(SDL_Surface* source, const SDL_Surface* target) {
  if (source->format->format != target->format->format || source->format->BytesPerPixel != 4) {
    return false;
  }
  Uint32 key = 0;
  SDL_BlendMode blend = SDL_BLENDMODE_NONE;
  Uint8 r = 0, g = 0, b = 0, a = 0;
  return SDL_GetColorKey(source, &key) != 0 && SDL_GetSurfaceBlendMode(source, &blend) == 0 &&
         blend == SDL_BLENDMODE_NONE && SDL_GetSurfaceColorMod(source, &r, &g, &b) == 0 &&
         r == 255 && g == 255 && b == 255 && SDL_GetSurfaceAlphaMod(source, &a) == 0 && a == 255;
}

// Rows of 32 pixels, as wide as a ground tile: a fixed-size copy the compiler writes out in
// place, in the widest registers the processor offers. The clone is picked at load time, which
// only an ELF loader does (ifunc).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__ELF__)
__attribute__((target_clones("avx2", "default")))
#endif
void CopyTileRows(std::uint8_t* out, std::ptrdiff_t outPitch, const std::uint8_t* in,
                  std::ptrdiff_t inPitch, int rows) {
  typedef std::uint8_t TChunk __attribute__((vector_size(32)));
  for (int row = 0; row < rows; ++row) {
    TChunk a, b, c, d;
    std::memcpy(&a, in, 32);
    std::memcpy(&b, in + 32, 32);
    std::memcpy(&c, in + 64, 32);
    std::memcpy(&d, in + 96, 32);
    std::memcpy(out, &a, 32);
    std::memcpy(out + 32, &b, 32);
    std::memcpy(out + 64, &c, 32);
    std::memcpy(out + 96, &d, 32);
    in += inPitch;
    out += outPitch;
  }
}

// One rectangle of a source clipped as SDL_BlitSurface clips it, first to the source and then
// to the target's clip rectangle: From is what is read, To where it lands.
struct TClippedCopy {
  SDL_Rect From;
  SDL_Rect To;
};

TClippedCopy ClipCopy(int sourceWidth, int sourceHeight, SDL_Rect from, const SDL_Surface* target,
                      int x, int y) {
  if (from.x < 0) {
    from.w += from.x;
    x -= from.x;
    from.x = 0;
  }
  if (from.y < 0) {
    from.h += from.y;
    y -= from.y;
    from.y = 0;
  }
  from.w = std::min(from.w, sourceWidth - from.x);
  from.h = std::min(from.h, sourceHeight - from.y);
  const SDL_Rect& clip = target->clip_rect;
  if (x < clip.x) {
    from.w -= clip.x - x;
    from.x += clip.x - x;
    x = clip.x;
  }
  if (y < clip.y) {
    from.h -= clip.y - y;
    from.y += clip.y - y;
    y = clip.y;
  }
  from.w = std::min(from.w, clip.x + clip.w - x);
  from.h = std::min(from.h, clip.y + clip.h - y);
  return TClippedCopy{from, SDL_Rect{x, y, std::max(from.w, 0), std::max(from.h, 0)}};
}

// The rows of a clipped rectangle copied as SDL_BlitSurface would copy them; the ground tiles
// come this way, and it spares the general blitter's set-up for every one of them.
void CopyPixels(const SDL_Surface* source, const TClippedCopy& copy, SDL_Surface* target) {
  const SDL_Rect& from = copy.From;
  const int x = copy.To.x, y = copy.To.y;
  if (from.w <= 0 || from.h <= 0) return;
  const std::ptrdiff_t inPitch = source->pitch;
  const std::ptrdiff_t outPitch = target->pitch;
  const auto* in = static_cast<const std::uint8_t*>(source->pixels) + from.y * inPitch + from.x * 4;
  auto* out = static_cast<std::uint8_t*>(target->pixels) + y * outPitch + x * 4;
  if (from.w == 32) {
    CopyTileRows(out, outPitch, in, inPitch, from.h);
    return;
  }
  const auto bytes = static_cast<std::size_t>(from.w) * 4;
  for (int row = 0; row < from.h; ++row) {
    std::memcpy(out, in, bytes);
    in += inPitch;
    out += outPitch;
  }
}

}  // namespace

TPictureCollectionItem::TPictureCollectionItem(std::string name, std::span<const std::byte> bmp)
    : Name(std::move(name)) {
  SDL_RWops* bytes = SDL_RWFromConstMem(bmp.data(), static_cast<int>(bmp.size()));
  picture_ = bytes ? SDL_LoadBMP_RW(bytes, 1) : nullptr;
  if (!picture_) {
    throw EPlatformError("Image '" + Name + "' cannot be read: " + SDL_GetError());
  }
}

TPictureCollectionItem::~TPictureCollectionItem() {
  SDL_FreeSurface(converted_);
  SDL_FreeSurface(picture_);
}

int TPictureCollectionItem::Width() const { return picture_->w; }

int TPictureCollectionItem::Height() const { return picture_->h; }

int TPictureCollectionItem::PatternCount() const {
  const int width = EffectivePatternWidth();
  const int height = EffectivePatternHeight();
  if (width == Width() && height == Height()) return 1;
  const int across = width + SkipWidth;
  const int down = height + SkipHeight;
  if (width <= 0 || height <= 0 || across <= 0 || down <= 0) return 0;
  return ((Width() + SkipWidth) / across) * ((Height() + SkipHeight) / down);
}

TRect TPictureCollectionItem::PatternRect(int pattern) const {
  const int width = EffectivePatternWidth();
  const int height = EffectivePatternHeight();
  if (pattern < 0 || pattern >= PatternCount()) return TRect{};
  if (width == Width() && height == Height()) return TRect{0, 0, width, height};
  const int columns = (Width() + SkipWidth) / (width + SkipWidth);
  const int left = (pattern % columns) * (width + SkipWidth);
  const int top = (pattern / columns) * (height + SkipHeight);
  return TRect{left, top, left + width, top + height};
}

void TPictureCollectionItem::SetUp(const TDirectDrawSurface& surface) {
  const SDL_Surface* target = surface.Peek();
  if (!target) return;
  SDL_Surface* converted = SDL_ConvertSurface(picture_, target->format, 0);
  if (!converted) throw EPlatformError("Image '" + Name + "' cannot be set up: " + SDL_GetError());
  SDL_FreeSurface(converted_);
  converted_ = nullptr;
  keyedFormat_ = 0;
  if (Transparent) {
    const Uint32 key = SDL_MapRGB(converted->format, TransparentColor & 0xFF,
                                  (TransparentColor >> 8) & 0xFF, (TransparentColor >> 16) & 0xFF);
    if (converted->format->BytesPerPixel == 4 && KeepOpaqueRuns(converted, key)) {
      SDL_FreeSurface(converted);
      plainCopy_ = false;
      return;
    }
    SDL_SetColorKey(converted, SDL_TRUE, key);
    // Run-length coding makes skipping the transparent pixels nearly free.
    SDL_SetSurfaceRLE(converted, 1);
  }
  converted_ = converted;
  plainCopy_ = !SDL_MUSTLOCK(converted_) && IsPlainCopy(converted_, target);
}

// A pixel is left out where it equals the key in every bit but alpha's, as SDL's keyed blits
// compare. False, with no runs, when the pixels cannot be read.
bool TPictureCollectionItem::KeepOpaqueRuns(SDL_Surface* converted, std::uint32_t key) {
  const Uint32 compared = ~converted->format->Amask;
  runs_.clear();
  opaque_.clear();
  rowRuns_.assign(1, 0);
  if (SDL_LockSurface(converted) != 0) return false;
  for (int y = 0; y < converted->h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        static_cast<const std::uint8_t*>(converted->pixels) +
        static_cast<std::ptrdiff_t>(y) * converted->pitch);
    for (int x = 0; x < converted->w;) {
      if ((row[x] & compared) == (key & compared)) {
        ++x;
        continue;
      }
      const int left = x;
      while (x < converted->w && (row[x] & compared) != (key & compared)) ++x;
      runs_.push_back(TRun{left, x, opaque_.size()});
      opaque_.insert(opaque_.end(), row + left, row + x);
    }
    rowRuns_.push_back(runs_.size());
  }
  SDL_UnlockSurface(converted);
  keyedFormat_ = converted->format->format;
  return true;
}

void TPictureCollectionItem::DrawKeyed(TDirectDrawSurface& dest, const SDL_Rect& source, int x,
                                       int y) const {
  const SDL_Surface* peek = dest.Peek();
  if (peek->format->format != keyedFormat_ || SDL_MUSTLOCK(peek)) {
    // A surface of another kind than the picture was set up for: converted for this draw.
    SDL_Surface* once = SDL_ConvertSurface(picture_, peek->format, 0);
    if (!once) return;
    SDL_SetColorKey(once, SDL_TRUE,
                    SDL_MapRGB(once->format, TransparentColor & 0xFF,
                               (TransparentColor >> 8) & 0xFF, (TransparentColor >> 16) & 0xFF));
    SDL_Rect from = source;
    SDL_Rect place{x, y, source.w, source.h};
    SDL_BlitSurface(once, &from, dest.Handle(), &place);
    SDL_FreeSurface(once);
    return;
  }
  const TClippedCopy copy = ClipCopy(Width(), Height(), source, peek, x, y);
  if (copy.From.w <= 0 || copy.From.h <= 0) return;
  SDL_Surface* target = dest.Handle();
  const int first = copy.From.x, last = copy.From.x + copy.From.w;
  for (int v = 0; v < copy.From.h; ++v) {
    const auto row = static_cast<std::size_t>(copy.From.y + v);
    auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(target->pixels) +
                                                 static_cast<std::ptrdiff_t>(copy.To.y + v) *
                                                     target->pitch);
    for (std::size_t r = rowRuns_[row]; r < rowRuns_[row + 1]; ++r) {
      const TRun& run = runs_[r];
      const int left = std::max(run.Left, first), right = std::min(run.Right, last);
      if (left >= right) continue;
      const std::uint32_t* in = &opaque_[run.Pixels + static_cast<std::size_t>(left - run.Left)];
      std::memcpy(out + copy.To.x + (left - first), in, static_cast<std::size_t>(right - left) * 4);
    }
  }
}

const TPictureCollectionItem::TPatternGrid& TPictureCollectionItem::Grid() const {
  if (grid_.Width != PatternWidth || grid_.Height != PatternHeight ||
      grid_.SkipWidth != SkipWidth || grid_.SkipHeight != SkipHeight) {
    const int count = PatternCount();
    grid_.Rects.clear();
    grid_.Rects.reserve(static_cast<std::size_t>(count));
    for (int pattern = 0; pattern < count; ++pattern) grid_.Rects.push_back(PatternRect(pattern));
    grid_.Width = PatternWidth;
    grid_.Height = PatternHeight;
    grid_.SkipWidth = SkipWidth;
    grid_.SkipHeight = SkipHeight;
  }
  return grid_;
}

void TPictureCollectionItem::Draw(TDirectDrawSurface& dest, int x, int y, int pattern) const {
  const SDL_Surface* peek = dest.Peek();
  if (!IsSetUp() || !peek || pattern < 0) return;
  const std::vector<TRect>& rects = Grid().Rects;
  if (static_cast<std::size_t>(pattern) >= rects.size()) return;
  const TRect& rect = rects[static_cast<std::size_t>(pattern)];
  SDL_Rect source{rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top};
  // A place wholly off the surface draws nothing; every place left keeps the clipping sums
  // inside int, wherever a sprite's position put it.
  if (x >= peek->w || y >= peek->h || std::int64_t{x} + source.w <= 0 ||
      std::int64_t{y} + source.h <= 0) {
    return;
  }
  if (keyedFormat_ != 0) {
    DrawKeyed(dest, source, x, y);
    return;
  }
  if (plainCopy_ && peek->format->format == converted_->format->format && !SDL_MUSTLOCK(peek)) {
    // An opaque copy overwrites its whole rectangle, which a deferred fill can skip.
    const TClippedCopy copy = ClipCopy(converted_->w, converted_->h, source, peek, x, y);
    CopyPixels(converted_, copy, dest.HandleToCover(copy.To));
    return;
  }
  SDL_Rect place{x, y, source.w, source.h};
  SDL_BlitSurface(converted_, &source, dest.Handle(), &place);
}

TDXImageList::TDXImageList(TDXDraw& draw) { draw.AddLink(this); }

TPictureCollectionItem& TDXImageList::Add(std::string name, std::span<const std::byte> bmp) {
  items_.push_back(std::make_unique<TPictureCollectionItem>(std::move(name), bmp));
  return *items_.back();
}

TPictureCollectionItem* TDXImageList::Item(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return items_[static_cast<std::size_t>(index)].get();
}

TPictureCollectionItem& TDXImageList::Find(std::string_view name) const {
  for (const auto& item : items_) {
    if (SameText(item->Name, name)) return *item;
  }
  throw EPlatformError("Image '" + std::string(name) + "' not found");
}

void TDXImageList::SurfaceInitialized(TDXDraw& draw) {
  for (const auto& item : items_) item->SetUp(draw.Surface());
}

}  // namespace platform

/*
 * Holds BMP pictures as encoded bytes and converts them to the back surface's format whenever that
 * surface is set up. The list links itself to the drawing surface, whose set-up reaches the items
 * through SurfaceInitialized. Draw then copies one pattern from the converted picture, and draws
 * nothing while there is none.
 */
#include "dx_image_list.h"

#include <SDL.h>

#include <cstdint>

#include "string_list.h"

namespace platform {

TPictureCollectionItem::TPictureCollectionItem(std::string name, std::span<const std::byte> bmp)
    : Name(std::move(name)), bmp_(bmp) {
  // Decoded just to prove the bytes readable and learn the size; unreadable bytes throw here,
  // before the item exists.
  SDL_Surface* picture = Decode();
  width_ = picture->w;
  height_ = picture->h;
  SDL_FreeSurface(picture);
}

TPictureCollectionItem::~TPictureCollectionItem() { SDL_FreeSurface(converted_); }

SDL_Surface* TPictureCollectionItem::Decode() const {
  SDL_RWops* bytes = SDL_RWFromConstMem(bmp_.data(), static_cast<int>(bmp_.size()));
  // The 1 has SDL close the stream, even when loading fails.
  SDL_Surface* picture = bytes ? SDL_LoadBMP_RW(bytes, 1) : nullptr;
  if (!picture) throw EPlatformError("Image '" + Name + "' cannot be read: " + SDL_GetError());
  return picture;
}

int TPictureCollectionItem::PatternCount() const {
  const int width = EffectivePatternWidth(), height = EffectivePatternHeight();
  // Only whole patterns count: a picture 100 wide with patterns 32 wide has 3 columns, and the
  // last 4 pixels belong to none. A pattern larger than the picture gives 0.
  return width > 0 && height > 0 ? (Width() / width) * (Height() / height) : 0;
}

TRect TPictureCollectionItem::PatternRect(int pattern) const {
  // This also keeps columns from being 0 below, as a pattern wider than the picture makes the
  // count 0.
  if (pattern < 0 || pattern >= PatternCount()) return TRect{};
  const int width = EffectivePatternWidth(), height = EffectivePatternHeight();
  const int columns = Width() / width;
  // With 4 columns of 32 x 32 patterns, pattern 5 is in column 1 of row 1, so left and top are
  // both 32.
  const int left = (pattern % columns) * width, top = (pattern / columns) * height;
  return TRect{left, top, left + width, top + height};
}

void TPictureCollectionItem::SetUp(const TDirectDrawSurface& surface) {
  const SDL_Surface* target = surface.Picture();
  if (!target) return;
  SDL_Surface* picture = Decode();
  SDL_Surface* converted = SDL_ConvertSurface(picture, target->format, 0);
  SDL_FreeSurface(picture);
  if (!converted) throw EPlatformError("Image '" + Name + "' cannot be set up: " + SDL_GetError());
  if (Transparent) {
    // TransparentColor has red in its lowest byte, hence the order of the shifts.
    SDL_SetColorKey(converted, SDL_TRUE,
                    SDL_MapRGB(converted->format, TransparentColor & 0xFF,
                               (TransparentColor >> 8) & 0xFF, (TransparentColor >> 16) & 0xFF));
    // Run-length coding makes skipping the transparent pixels nearly free.
    SDL_SetSurfaceRLE(converted, 1);
  }
  // Replaced only once the new picture is complete, so an exception above leaves the former one
  // usable.
  SDL_FreeSurface(converted_);
  converted_ = converted;
}

void TPictureCollectionItem::Draw(TDirectDrawSurface& dest, int x, int y, int pattern) const {
  const int width = dest.Width(), height = dest.Height();
  if (!converted_ || width <= 0 || pattern < 0 || pattern >= PatternCount()) return;
  const TRect rect = PatternRect(pattern);
  SDL_Rect source{rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top};
  // Wholly off the surface draws nothing; any place left keeps SDL's clipping sums inside int.
  if (x >= width || y >= height || std::int64_t{x} + source.w <= 0 ||
      std::int64_t{y} + source.h <= 0) {
    return;
  }
  SDL_Rect place{x, y, source.w, source.h};
  SDL_BlitSurface(converted_, &source, dest.Picture(), &place);
}

// An item added after the surface was set up has no converted picture until the next set-up, or
// until its own SetUp is called.
TDXImageList::TDXImageList(TDXDraw& draw) { draw.AddLink(this); }

TPictureCollectionItem& TDXImageList::Add(std::string name, std::span<const std::byte> bmp) {
  // Items are held by pointer, so references handed out stay valid as the vector grows.
  items_.push_back(std::make_unique<TPictureCollectionItem>(std::move(name), bmp));
  return *items_.back();
}

TPictureCollectionItem* TDXImageList::Item(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return items_[static_cast<std::size_t>(index)].get();
}

TPictureCollectionItem& TDXImageList::Find(std::string_view name) const {
  // Of items with matching names, the one added first is found.
  for (const auto& item : items_) {
    if (SameText(item->Name, name)) return *item;
  }
  throw EPlatformError("Image '" + std::string(name) + "' not found");
}

void TDXImageList::SurfaceInitialized(TDXDraw& draw) {
  // An exception from one item ends the loop and passes to the set-up that called it; the items
  // after it keep what they had.
  for (const auto& item : items_) item->SetUp(draw.Surface());
}

}  // namespace platform

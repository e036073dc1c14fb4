#include "dx_image_list.h"

#include <SDL.h>

#include "string_list.h"

namespace platform {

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
  SDL_Surface* target = surface.Handle();
  if (!target) return;
  SDL_Surface* converted = SDL_ConvertSurface(picture_, target->format, 0);
  if (!converted) throw EPlatformError("Image '" + Name + "' cannot be set up: " + SDL_GetError());
  if (Transparent) {
    const Uint32 key = SDL_MapRGB(converted->format, TransparentColor & 0xFF,
                                  (TransparentColor >> 8) & 0xFF, (TransparentColor >> 16) & 0xFF);
    SDL_SetColorKey(converted, SDL_TRUE, key);
    // Run-length coding makes skipping the transparent pixels nearly free.
    SDL_SetSurfaceRLE(converted, 1);
  }
  SDL_FreeSurface(converted_);
  converted_ = converted;
}

void TPictureCollectionItem::Draw(TDirectDrawSurface& dest, int x, int y, int pattern) const {
  if (!converted_ || !dest.Handle() || pattern < 0 || pattern >= PatternCount()) return;
  const TRect rect = PatternRect(pattern);
  SDL_Rect source{rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top};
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

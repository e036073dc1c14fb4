#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "canvas.h"
#include "dx_draw.h"

struct SDL_Surface;

namespace platform {

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};

// A picture cut into equal patterns, numbered row by row from the top-left.
class TPictureCollectionItem {
 public:
  // A BMP file's bytes, checked now and decoded again at every set-up, so they must outlive
  // the item: the game's pictures are built into the executable. Keeping the decoded picture
  // too would hold every picture twice.
  TPictureCollectionItem(std::string name, std::span<const std::byte> bmp);
  ~TPictureCollectionItem();
  TPictureCollectionItem(const TPictureCollectionItem&) = delete;
  TPictureCollectionItem& operator=(const TPictureCollectionItem&) = delete;

  std::string Name;
  int PatternWidth = 0;
  int PatternHeight = 0;
  bool Transparent = true;
  TColor TransparentColor = clBlack;

  int Width() const { return width_; }  // of the whole picture
  int Height() const { return height_; }
  int PatternCount() const;
  TRect PatternRect(int pattern) const;
  // The pattern size; a size of 0 or less is the whole picture's.
  int EffectivePatternWidth() const { return PatternWidth > 0 ? PatternWidth : Width(); }
  int EffectivePatternHeight() const { return PatternHeight > 0 ? PatternHeight : Height(); }

  // Converts to the surface's pixel format, with the colour key.
  void SetUp(const TDirectDrawSurface& surface);
  // Top-left corner at (x, y), clipped; a pattern the picture lacks draws nothing.
  void Draw(TDirectDrawSurface& dest, int x, int y, int pattern) const;

 private:
  SDL_Surface* Decode() const;

  std::span<const std::byte> bmp_;
  int width_ = 0;
  int height_ = 0;
  SDL_Surface* converted_ = nullptr;
};

// A named list of pictures, set up when its drawing surface initializes.
class TDXImageList : public TObject, private SurfaceLink {
 public:
  explicit TDXImageList(TDXDraw& draw);

  TPictureCollectionItem& Add(std::string name, std::span<const std::byte> bmp);
  int Count() const { return static_cast<int>(items_.size()); }
  TPictureCollectionItem* Item(int index) const;
  // Throws EPlatformError "Image '<name>' not found".
  TPictureCollectionItem& Find(std::string_view name) const;

 private:
  void SurfaceInitialized(TDXDraw& draw) override;

  std::vector<std::unique_ptr<TPictureCollectionItem>> items_;
};

}  // namespace platform

#pragma once

#include <cstddef>
#include <cstdint>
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

// One picture of a picture list, cut into equal patterns numbered row by row from the top-left.
class TPictureCollectionItem {
 public:
  // The picture is a BMP file's bytes, decoded now; it is set up for drawing later.
  TPictureCollectionItem(std::string name, std::span<const std::byte> bmp);
  ~TPictureCollectionItem();
  TPictureCollectionItem(const TPictureCollectionItem&) = delete;
  TPictureCollectionItem& operator=(const TPictureCollectionItem&) = delete;

  std::string Name;
  int PatternWidth = 0;
  int PatternHeight = 0;
  int SkipWidth = 0;
  int SkipHeight = 0;
  bool Transparent = true;
  TColor TransparentColor = clBlack;
  bool SystemMemory = false;

  int Width() const;   // of the whole picture
  int Height() const;
  int PatternCount() const;
  TRect PatternRect(int pattern) const;

  // Converts the picture to the surface's pixel format with its colour key.
  void SetUp(const TDirectDrawSurface& surface);
  bool IsSetUp() const { return converted_ != nullptr || keyedFormat_ != 0; }
  // Draws one pattern with its top-left corner at (x, y), clipped to the surface; patterns the
  // picture does not have draw nothing.
  void Draw(TDirectDrawSurface& dest, int x, int y, int pattern) const;

 private:
  int EffectivePatternWidth() const { return PatternWidth > 0 ? PatternWidth : Width(); }
  int EffectivePatternHeight() const { return PatternHeight > 0 ? PatternHeight : Height(); }

  // The pattern rectangles for the pattern sizes they were worked out for, so that drawing
  // does no division.
  struct TPatternGrid {
    int Width = -1, Height = -1, SkipWidth = 0, SkipHeight = 0;
    std::vector<TRect> Rects;
  };
  const TPatternGrid& Grid() const;

  bool KeepOpaqueRuns(SDL_Surface* converted, std::uint32_t key);
  void DrawKeyed(TDirectDrawSurface& dest, const SDL_Rect& source, int x, int y) const;

  SDL_Surface* picture_ = nullptr;
  SDL_Surface* converted_ = nullptr;
  bool plainCopy_ = false;
  // A colour-keyed picture set up for 32-bit pixels keeps only its opaque pixels, in runs along
  // each row, and is drawn by copying them: what SDL's keyed blit does, without its set-up for
  // every sprite. The runs of row y are runs_[rowRuns_[y]] up to runs_[rowRuns_[y + 1]].
  struct TRun {
    int Left, Right;     // columns of the picture
    std::size_t Pixels;  // where they start in opaque_
  };
  std::uint32_t keyedFormat_ = 0;  // the pixel format of the runs; 0 without runs
  std::vector<TRun> runs_;
  std::vector<std::size_t> rowRuns_;
  std::vector<std::uint32_t> opaque_;
  mutable TPatternGrid grid_;
};

// A named list of pictures, set up when its drawing surface initializes.
class TDXImageList : public TObject, private TDXDrawLink {
 public:
  explicit TDXImageList(TDXDraw& draw);

  TPictureCollectionItem& Add(std::string name, std::span<const std::byte> bmp);
  int Count() const { return static_cast<int>(items_.size()); }
  // Nullptr past the list's end.
  TPictureCollectionItem* Item(int index) const;
  // Throws EPlatformError "Image '<name>' not found".
  TPictureCollectionItem& Find(std::string_view name) const;

 private:
  void SurfaceInitialized(TDXDraw& draw) override;

  std::vector<std::unique_ptr<TPictureCollectionItem>> items_;
};

}  // namespace platform

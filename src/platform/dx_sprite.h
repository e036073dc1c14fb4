#pragma once

#include <algorithm>
#include <limits>
#include <vector>

#include "dx_draw.h"
#include "dx_image_list.h"

namespace platform {

class TSprite;

// Holds the sprites created on it, in creation order, and frees those still registered when it
// is destroyed.
class TSpriteEngine {
 public:
  TSpriteEngine() = default;
  ~TSpriteEngine();
  TSpriteEngine(const TSpriteEngine&) = delete;
  TSpriteEngine& operator=(const TSpriteEngine&) = delete;

  TDirectDrawSurface* Surface = nullptr;
  int Count() const { return static_cast<int>(sprites_.size()); }
  TSprite* Items(int index) const { return sprites_[static_cast<std::size_t>(index)]; }

 private:
  friend class TSprite;
  void Add(TSprite* sprite) { sprites_.push_back(sprite); }
  void Remove(TSprite* sprite);

  std::vector<TSprite*> sprites_;
};

// The component form of the sprite container; it draws on its drawing surface's back surface.
class TDXSpriteEngine : public TObject, private TDXDrawLink {
 public:
  explicit TDXSpriteEngine(TDXDraw& draw);
  TSpriteEngine Engine;

 private:
  void SurfaceInitialized(TDXDraw& draw) override;
};

// A sprite registered with its container from construction until it is destroyed. Created with
// new; the container deletes it unless it is deleted first.
class TSprite : public TObject {
 public:
  explicit TSprite(TSpriteEngine& parent);
  ~TSprite() override;

  // Calls OnContact for every other sprite whose rectangle overlaps this one, in registration
  // order, until a handler sets done. Returns how many were reached.
  int CheckContacts();

  virtual void OnContact(TSprite* other, bool& done);
  virtual void DrawFrame() {}
  virtual void Move(int count);
  // The position's whole pixels, truncated toward zero, and the sprite's size. Not virtual:
  // contact checks ask every sprite for it.
  TRect SpriteRect() const {
    const int left = WholePixels(X);
    const int top = WholePixels(Y);
    return TRect{left, top, left + Width, top + Height};
  }
  virtual bool ContactTest(TSprite* other);

  // Whole part of a position, truncated toward zero; kept inside int for any value.
  static int WholePixels(double value) {
    if (!(value == value)) return 0;
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(value, lowest, highest));
  }

  TSpriteEngine& Engine() const { return engine_; }

  double X = 0.0;
  double Y = 0.0;
  int Width = 0;
  int Height = 0;

 private:
  TSpriteEngine& engine_;
};

// A sprite showing one pattern of a picture at a time, with a looped or one-shot animation.
class TImageSprite : public TSprite {
 public:
  using TSprite::TSprite;

  void DrawFrame() override;
  // The animation step: Phase advances by FrameSpeed per count.
  void Move(int count) override;

  int CurrentPattern() const;
  TPictureCollectionItem* Image() const { return image_; }
  // Takes the picture and the sprite's size from its pattern size.
  void SetImage(TPictureCollectionItem* image);

  int FrameCount = 0;
  bool Looped = false;
  double Phase = 0.0;
  double FrameSpeed = 0.0;
  int FirstFrame = 0;

 private:
  TPictureCollectionItem* image_ = nullptr;
};

}  // namespace platform

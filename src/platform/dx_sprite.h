#pragma once

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "dx_draw.h"
#include "dx_image_list.h"

namespace platform {

class TSprite;

// The one owner of the sprites created on it: holds them in creation order until each is freed,
// and frees those left, newest first, when it is destroyed.
class TSpriteEngine : public TObject {
 public:
  ~TSpriteEngine() override;

  // A new sprite registered with this container, which frees it.
  template <class Sprite, class... Arguments>
  Sprite& Create(Arguments&&... arguments) {
    auto sprite = std::make_unique<Sprite>(*this, std::forward<Arguments>(arguments)...);
    Sprite& created = *sprite;
    sprites_.push_back(std::move(sprite));
    return created;
  }
  // Unregisters the sprite and frees it; anything else still pointing at it must let go first.
  void Free(TSprite& sprite);

  TDirectDrawSurface* Surface = nullptr;
  int Count() const { return static_cast<int>(sprites_.size()); }
  TSprite* Items(int index) const { return sprites_[static_cast<std::size_t>(index)].get(); }

 private:
  std::vector<std::unique_ptr<TSprite>> sprites_;
};

// The component form of the sprite container; it draws on its drawing surface's back surface.
class TDXSpriteEngine : public TObject, private SurfaceLink {
 public:
  explicit TDXSpriteEngine(TDXDraw& draw);
  TSpriteEngine Engine;

 private:
  void SurfaceInitialized(TDXDraw& draw) override;
};

// A sprite lives in the container that created it (TSpriteEngine::Create) and is freed by it.
class TSprite : public TObject {
 public:
  explicit TSprite(TSpriteEngine& parent) : engine_(parent) {}

  // Calls OnContact for every other sprite whose rectangle overlaps this one, in registration
  // order, until a handler sets done. Returns how many were reached.
  int CheckContacts();

  virtual void OnContact(TSprite*, bool&) {}
  virtual void DrawFrame() {}
  virtual void Move(int) {}
  // The position's whole pixels, truncated toward zero, and the sprite's size. Not virtual:
  // contact checks ask every sprite for it.
  TRect SpriteRect() const {
    const int left = WholePixels(X);
    const int top = WholePixels(Y);
    return TRect{left, top, Beyond(left, Width), Beyond(top, Height)};
  }

  // Whole part of a position, truncated toward zero; kept inside int for any value.
  static int WholePixels(double value) {
    if (!(value == value)) return 0;
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(value, lowest, highest));
  }
  // start + size, held inside int: a position clamped to the edge of int still adds safely.
  static int Beyond(int start, int size) {
    const long long end = static_cast<long long>(start) + size;
    return static_cast<int>(std::clamp<long long>(end, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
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

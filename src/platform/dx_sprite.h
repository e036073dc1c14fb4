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

// Owns the sprites created on it, in creation order; frees those left newest first.
class TSpriteEngine : public TObject {
 public:
  ~TSpriteEngine() override;

  template <class Sprite, class... Arguments>
  Sprite& Create(Arguments&&... arguments) {
    auto sprite = std::make_unique<Sprite>(*this, std::forward<Arguments>(arguments)...);
    Sprite& created = *sprite;
    sprites_.push_back(std::move(sprite));
    return created;
  }
  // Anything else still pointing at the sprite must let go first.
  void Free(TSprite& sprite);

  TDirectDrawSurface* Surface = nullptr;
  int Count() const { return static_cast<int>(sprites_.size()); }
  TSprite* Items(int index) const { return sprites_[static_cast<std::size_t>(index)].get(); }

 private:
  std::vector<std::unique_ptr<TSprite>> sprites_;
};

// The sprite container drawing on its drawing surface's back surface.
class TDXSpriteEngine : public TObject, private SurfaceLink {
 public:
  explicit TDXSpriteEngine(TDXDraw& draw);
  TSpriteEngine Engine;

 private:
  void SurfaceInitialized(TDXDraw& draw) override;
};

// Created and freed by its container.
class TSprite : public TObject {
 public:
  explicit TSprite(TSpriteEngine& parent) : engine_(parent) {}

  // OnContact for each other sprite overlapping this one, in registration order, until a
  // handler sets done; returns how many were reached.
  int CheckContacts();

  virtual void OnContact(TSprite*, bool&) {}
  virtual void DrawFrame() {}
  virtual void Move(int) {}
  // Not virtual: contact checks ask every sprite for it.
  TRect SpriteRect() const {
    const int left = WholePixels(X);
    const int top = WholePixels(Y);
    return TRect{left, top, Beyond(left, Width), Beyond(top, Height)};
  }

  // Truncated toward zero, and inside int for any value.
  static int WholePixels(double value) {
    if (!(value == value)) return 0;
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(value, lowest, highest));
  }
  // A position clamped to the edge of int still adds safely.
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

// One pattern of a picture at a time, with a looped or one-shot animation.
class TImageSprite : public TSprite {
 public:
  using TSprite::TSprite;

  void DrawFrame() override;
  // Phase advances by FrameSpeed per count.
  void Move(int count) override;

  int CurrentPattern() const;
  // The sprite takes the pattern's size.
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

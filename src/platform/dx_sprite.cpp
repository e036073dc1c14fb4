/*
 * Keeps sprites in an engine's list, tests their rectangles against each other and draws image
 * sprites. SurfaceInitialized hands the engine its surface, and DrawFrame does nothing until then.
 * Move advances Phase, from which CurrentPattern picks what DrawFrame shows.
 */
#include "dx_sprite.h"

#include <algorithm>
#include <cmath>

namespace platform {

TSpriteEngine::~TSpriteEngine() {
  while (!sprites_.empty()) sprites_.pop_back();
}

// Newest first: the sprites freed are nearly always the last created.
void TSpriteEngine::Free(TSprite& sprite) {
  const auto found = std::find_if(sprites_.rbegin(), sprites_.rend(),
                                  [&sprite](const auto& held) { return held.get() == &sprite; });
  // A reverse iterator's base() lies one element further on: for index 2 of three, found.base() is
  // end(), and stepping once more gives index 2 itself.
  if (found != sprites_.rend()) sprites_.erase(std::next(found).base());
}

TDXSpriteEngine::TDXSpriteEngine(TDXDraw& draw) { draw.AddLink(this); }

void TDXSpriteEngine::SurfaceInitialized(TDXDraw& draw) { Engine.Surface = &draw.Surface(); }

int TSprite::CheckContacts() {
  const TRect own = SpriteRect();
  int contacts = 0;
  bool done = false;
  for (int i = 0; i < engine_.Count() && !done; ++i) {
    TSprite* other = engine_.Items(i);
    if (other == this) continue;
    const TRect rect = other->SpriteRect();
    // Edges are exclusive: a sprite spanning 0 to 10 does not touch one that starts at 10.
    if (rect.Left >= own.Right || rect.Right <= own.Left) continue;
    if (rect.Top >= own.Bottom || rect.Bottom <= own.Top) continue;
    ++contacts;
    OnContact(other, done);
  }
  return contacts;
}

void TImageSprite::SetImage(TPictureCollectionItem* image) {
  image_ = image;
  if (!image_) return;
  Width = image_->EffectivePatternWidth();
  Height = image_->EffectivePatternHeight();
}

void TImageSprite::Move(int count) {
  Phase = Phase + FrameSpeed * count;
  if (Looped) {
    // Only a phase outside the loop is divided.
    if (FrameCount > 0 && !(Phase >= 0 && Phase < FrameCount)) {
      // With FrameCount 4, a Phase of -5.5 becomes -1.5 here, and the next line lifts it to 2.5.
      Phase = Phase - std::trunc(Phase / FrameCount) * FrameCount;
      if (Phase < 0) Phase = Phase + FrameCount;
    } else if (FrameCount <= 0) {
      Phase = 0.0;
    }
  } else {
    // A one-shot animation rests on its last frame; the inner max keeps the upper bound from
    // falling below 0.
    Phase = std::clamp(Phase, 0.0, std::max(FrameCount - 1, 0) * 1.0);
  }
}

int TImageSprite::CurrentPattern() const { return Beyond(FirstFrame, WholePixels(Phase)); }

void TImageSprite::DrawFrame() {
  if (!image_ || !Engine().Surface) return;
  const TRect rect = SpriteRect();
  image_->Draw(*Engine().Surface, Beyond(rect.Left, (Width - image_->EffectivePatternWidth()) / 2),
               Beyond(rect.Top, (Height - image_->EffectivePatternHeight()) / 2), CurrentPattern());
}

}  // namespace platform

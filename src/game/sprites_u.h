#pragma once

#include <cstdint>

#include "platform/dx_image_list.h"
#include "platform/dx_sprite.h"

namespace sprites_u {

// Facing codes.
constexpr std::uint8_t FacingUp = 0;
constexpr std::uint8_t FacingDown = 1;
constexpr std::uint8_t FacingRight = 2;
constexpr std::uint8_t FacingLeft = 3;

// Movement bits; several may be set at once.
constexpr std::uint8_t MoveUp = 1;
constexpr std::uint8_t MoveDown = 2;
constexpr std::uint8_t MoveRight = 4;
constexpr std::uint8_t MoveLeft = 8;

// The actor sheets hold four frames per row, one row per facing; column 0 is the resting pose.
constexpr std::uint8_t FramesPerFacing = 4;
constexpr std::uint8_t SheetRowDown = 0;
constexpr std::uint8_t SheetRowLeft = 1;
constexpr std::uint8_t SheetRowRight = 2;
constexpr std::uint8_t SheetRowUp = 3;

// The screen cell at which the hero is held while the view scrolls.
constexpr int HeroScreenColumn = 7;
constexpr int HeroScreenRow = 4;

// What the hero and the NPCs share: a facing, a resting pose, and the looped walk.
class TActor : public platform::TImageSprite {
 public:
  bool Standing = false;
  std::uint8_t Facing = 0;

  // Turning keeps Phase, so a turn mid-walk keeps the rhythm of the walk.
  void SetFacing(std::uint8_t code);
  // Standing shows the resting pose of the current facing.
  void SetStanding(bool flag);

 protected:
  TActor(platform::TSpriteEngine& parent, const char* pictureName, double frameSpeed);
};

class THeroi final : public TActor {
 public:
  explicit THeroi(platform::TSpriteEngine& parent);

  std::uint8_t MoveBits = 0;

  void OnContact(platform::TSprite* other, bool& done) override;
  void Move(int count) override;
};

class TNPC final : public TActor {
 public:
  explicit TNPC(platform::TSpriteEngine& parent);

  double OffsetX = 0.0;
  double OffsetY = 0.0;
  std::int32_t Column = 0;
  std::int32_t Row = 0;
  std::int32_t TargetColumn = 0;
  std::int32_t TargetRow = 0;
  std::uint8_t MoveBits = 0;
  bool Removed = false;

  void PlaceAt(std::int32_t column, std::int32_t row);
  void WalkTo(std::int32_t column, std::int32_t row);
  void WalkStep(int count);
  void MarkRemoved() { Removed = true; }

 private:
  bool NpcCanStep(int dx, int dy) const;
};

// The object as an NPC, or nullptr.
inline TNPC* AsNpc(platform::TObject* object) { return dynamic_cast<TNPC*>(object); }

extern THeroi* Hero;
extern platform::TDXImageList* ActorImages;
extern std::int32_t HeroTileX;
extern std::int32_t HeroTileY;
extern double HeroOffsetX;
extern double HeroOffsetY;

bool HeroCanStep(int dx, int dy);

void PlaceHero();
void PlaceNpc(TNPC& npc);
void DrawHeroSprite(THeroi& hero);
void DrawNpcSprite(TNPC& npc);

// Back to the state before any window set the game up.
void ResetUnitState();

}  // namespace sprites_u

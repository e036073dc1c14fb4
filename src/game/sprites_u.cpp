#include "sprites_u.h"

#include <array>

#include "map_u.h"

namespace sprites_u {

using map_u::StepFactor;
using map_u::TileSize;

THeroi* Hero = nullptr;
platform::TDXImageList* ActorImages = nullptr;
std::int32_t HeroTileX = 0;
std::int32_t HeroTileY = 0;
double HeroOffsetX = 0.0;
double HeroOffsetY = 0.0;

namespace {

constexpr std::uint8_t SheetRowOf(std::uint8_t facing) {
  switch (facing) {
    case FacingUp: return SheetRowUp;
    case FacingRight: return SheetRowRight;
    case FacingLeft: return SheetRowLeft;
    default: return SheetRowDown;
  }
}

// The four ways an actor walks, in the order a step handles them: a tick holding two opposite
// bits ends facing the later one. The hero changes cell when its offset reaches +-20; an NPC
// only once it has crossed a whole cell, and leftwards only at -33, a pixel later than the
// other ways.
struct TWalkDirection {
  std::uint8_t Bit;
  std::uint8_t Facing;
  int DX, DY;
  double NpcThreshold;
  int Sign() const { return DX + DY; }
};
constexpr double HeroThreshold = 20.0;
constexpr std::array<TWalkDirection, 4> WalkDirections = {{
    {MoveLeft, FacingLeft, -1, 0, 33.0},
    {MoveRight, FacingRight, 1, 0, 32.0},
    {MoveDown, FacingDown, 0, 1, 32.0},
    {MoveUp, FacingUp, 0, -1, 32.0},
}};

// Moves an offset along one axis by step towards sign (-1 or +1). Once it reaches the threshold
// the actor enters the neighbouring cell when that is free (the offset loses a cell), and
// otherwise stays where it was before this step; false then.
template <class CanStep>
bool StepAxis(double& offset, std::int32_t& cell, int sign, double step, double threshold,
              CanStep canStep) {
  double n = offset + sign * step;
  bool moved = true;
  if (sign * n >= threshold) {
    if (canStep()) {
      n = n - sign * TileSize;
      cell = cell + sign;
    } else {
      n = offset;
      moved = false;
    }
  }
  offset = n;
  return moved;
}

}  // namespace

TActor::TActor(platform::TSpriteEngine& parent, const char* pictureName, double frameSpeed)
    : TImageSprite(parent) {
  SetImage(&ActorImages->Find(pictureName));
  FrameCount = FramesPerFacing;
  Looped = true;
  FrameSpeed = frameSpeed;
}

void TActor::SetFacing(std::uint8_t code) {
  Facing = code;
  FirstFrame = SheetRowOf(code) * FramesPerFacing;
}

void TActor::SetStanding(bool flag) {
  Standing = flag;
  if (!flag) return;
  SetFacing(Facing);
  Phase = 0.0;
}

bool HeroCanStep(int dx, int dy) { return !map_u::CellBlocked(HeroTileX + dx, HeroTileY + dy); }

THeroi::THeroi(platform::TSpriteEngine& parent) : TActor(parent, "Heroi", 0.5) {
  SetStanding(true);
  SetFacing(FacingDown);
}

void THeroi::Move(int count) {
  if (Standing) SetStanding(false);
  const double step = (1.0 - StepFactor) * count;
  for (const TWalkDirection& way : WalkDirections) {
    if (!(MoveBits & way.Bit)) continue;
    const bool across = way.DX != 0;
    StepAxis(across ? HeroOffsetX : HeroOffsetY, across ? HeroTileX : HeroTileY, way.Sign(), step,
             HeroThreshold, [&way] { return HeroCanStep(way.DX, way.DY); });
    if (Facing != way.Facing) SetFacing(way.Facing);
  }
  if (MoveBits != 0) CheckContacts();
  TImageSprite::Move(count);
}

// Judged by cell, not by picture: the hero's tall picture overlaps NPCs it is not touching.
void THeroi::OnContact(platform::TSprite* other, bool& done) {
  if (auto* npc = AsNpc(other)) {
    if (npc->Column == HeroTileX && (npc->Row == HeroTileY || npc->Row == HeroTileY + 1)) {
      npc->MarkRemoved();
    }
  }
  done = false;
}

TNPC::TNPC(platform::TSpriteEngine& parent) : TActor(parent, "Npc", 0.3) {
  SetFacing(FacingDown);
  SetStanding(true);
  PlaceAt(0, 0);
  Removed = false;
  OffsetX = 0.0;
  OffsetY = 0.0;
}

void TNPC::PlaceAt(std::int32_t column, std::int32_t row) {
  Row = row;
  TargetRow = row;
  Column = column;
  TargetColumn = column;
  MoveBits = 0;
  SetStanding(true);
}

// A target equal to the current cell on one axis leaves that axis's old target in place: an
// order mid-walk can leave the NPC idle short of a stale target until the next order.
void TNPC::WalkTo(std::int32_t column, std::int32_t row) {
  MoveBits = 0;
  if (column < Column) {
    MoveBits |= MoveLeft;
  } else if (column > Column) {
    MoveBits |= MoveRight;
  }
  if (column != Column) TargetColumn = column;
  if (row > Row) {
    MoveBits |= MoveDown;
  } else if (row < Row) {
    MoveBits |= MoveUp;
  }
  if (row != Row) TargetRow = row;
}

bool TNPC::NpcCanStep(int dx, int dy) const { return !map_u::CellBlocked(Column + dx, Row + dy); }

// Where the hero's step differs: a smaller step, later thresholds, a blocked step that ends
// the walk on its axis, and a walk that ends on the target.
void TNPC::WalkStep(int count) {
  SetStanding(false);
  const double step = count * StepFactor;
  for (const TWalkDirection& way : WalkDirections) {
    if (!(MoveBits & way.Bit)) continue;
    const bool across = way.DX != 0;
    std::int32_t& cell = across ? Column : Row;
    std::int32_t& target = across ? TargetColumn : TargetRow;
    if (!StepAxis(across ? OffsetX : OffsetY, cell, way.Sign(), step, way.NpcThreshold,
                  [this, &way] { return NpcCanStep(way.DX, way.DY); })) {
      target = cell;
    }
    if (cell == target) MoveBits &= static_cast<std::uint8_t>(~way.Bit);
    if (Facing != way.Facing) SetFacing(way.Facing);
  }
  if (Column == TargetColumn && Row == TargetRow) SetStanding(true);
  TImageSprite::Move(count);
}

void ResetUnitState() {
  Hero = nullptr;
  ActorImages = nullptr;
  HeroTileX = 0;
  HeroTileY = 0;
  HeroOffsetX = 0.0;
  HeroOffsetY = 0.0;
}

}  // namespace sprites_u

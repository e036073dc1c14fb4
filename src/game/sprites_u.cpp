#include "sprites_u.h"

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

// The hero changes cell when its offset reaches +-20; an NPC only once it has crossed a whole
// cell, and leftwards only at -33, a pixel later than the other ways.
constexpr double HeroThreshold = 20.0;
constexpr double NpcThreshold = 32.0;
constexpr double NpcLeftThreshold = 33.0;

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

namespace {

// Moves the hero along one axis (direction -1 or +1); at the threshold it enters the
// neighbouring cell when that is free, and otherwise stays where it was before this step.
void StepHeroAxis(double& offset, std::int32_t& tile, int direction, double step, int dx, int dy) {
  double n = offset + direction * step;
  if (direction * n >= HeroThreshold) {
    if (HeroCanStep(dx, dy)) {
      n = n - direction * TileSize;
      tile = tile + direction;
    } else {
      n = offset;
    }
  }
  offset = n;
}

}  // namespace

void THeroi::Move(int count) {
  if (Standing) SetStanding(false);
  const double step = (1.0 - StepFactor) * count;
  if (MoveBits & MoveLeft) {
    StepHeroAxis(HeroOffsetX, HeroTileX, -1, step, -1, 0);
    if (Facing != FacingLeft) SetFacing(FacingLeft);
  }
  if (MoveBits & MoveRight) {
    StepHeroAxis(HeroOffsetX, HeroTileX, +1, step, 1, 0);
    if (Facing != FacingRight) SetFacing(FacingRight);
  }
  if (MoveBits & MoveDown) {
    StepHeroAxis(HeroOffsetY, HeroTileY, +1, step, 0, 1);
    if (Facing != FacingDown) SetFacing(FacingDown);
  }
  if (MoveBits & MoveUp) {
    StepHeroAxis(HeroOffsetY, HeroTileY, -1, step, 0, -1);
    if (Facing != FacingUp) SetFacing(FacingUp);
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

void TNPC::StepAxis(double& offset, std::int32_t& cell, std::int32_t& target, int direction,
                    double step, double threshold, int dx, int dy) {
  double n = offset + direction * step;
  if (direction * n >= threshold) {
    if (NpcCanStep(dx, dy)) {
      n = n - direction * TileSize;
      cell = cell + direction;
    } else {
      n = offset;
      target = cell;
    }
  }
  offset = n;
}

void TNPC::WalkStep(int count) {
  SetStanding(false);
  const double step = count * StepFactor;
  if (MoveBits & MoveLeft) {
    StepAxis(OffsetX, Column, TargetColumn, -1, step, NpcLeftThreshold, -1, 0);
    if (Column == TargetColumn) MoveBits &= ~MoveLeft;
    if (Facing != FacingLeft) SetFacing(FacingLeft);
  }
  if (MoveBits & MoveRight) {
    StepAxis(OffsetX, Column, TargetColumn, +1, step, NpcThreshold, 1, 0);
    if (Column == TargetColumn) MoveBits &= ~MoveRight;
    if (Facing != FacingRight) SetFacing(FacingRight);
  }
  if (MoveBits & MoveDown) {
    StepAxis(OffsetY, Row, TargetRow, +1, step, NpcThreshold, 0, 1);
    if (Row == TargetRow) MoveBits &= ~MoveDown;
    if (Facing != FacingDown) SetFacing(FacingDown);
  }
  if (MoveBits & MoveUp) {
    StepAxis(OffsetY, Row, TargetRow, -1, step, NpcThreshold, 0, -1);
    if (Row == TargetRow) MoveBits &= ~MoveUp;
    if (Facing != FacingUp) SetFacing(FacingUp);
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

#include "main_f.h"
#include "platform/virtual_keys.h"
#include "sprites_u.h"

namespace main_f {

using namespace sprites_u;
using platform::TObject;

// The form previews keys and Draw gets them too, so each handler runs twice per key: setting
// and clearing bits gives the same result however often it runs.
void TMainForm::DrawKeyDown(TObject*, std::uint16_t& Key, platform::TShiftState) {
  if (Key == platform::VK_RIGHT) Hero->MoveBits |= MoveRight;
  if (Key == platform::VK_LEFT) Hero->MoveBits |= MoveLeft;
  if (Key == platform::VK_UP) Hero->MoveBits |= MoveUp;
  if (Key == platform::VK_DOWN) Hero->MoveBits |= MoveDown;
}

void TMainForm::DrawKeyUp(TObject*, std::uint16_t& Key, platform::TShiftState) {
  if (Key == platform::VK_RIGHT) Hero->MoveBits &= ~MoveRight;
  if (Key == platform::VK_LEFT) Hero->MoveBits &= ~MoveLeft;
  if (Key == platform::VK_UP) Hero->MoveBits &= ~MoveUp;
  if (Key == platform::VK_DOWN) Hero->MoveBits &= ~MoveDown;
  if (Hero->MoveBits == 0) Hero->SetStanding(true);
}

void TMainForm::FormDeactivate(TObject*) {
  if (!Hero) return;
  Hero->MoveBits = 0;
  Hero->SetStanding(true);
}

void TMainForm::DrawMouseMove(TObject*, platform::TShiftState, int X, int Y) {
  MouseX = X;
  MouseY = Y;
}

// The pointer's screen cell is used as the map cell as it stands, without the view's scroll;
// the position is the last move's, not the release's.
void TMainForm::DrawMouseUp(TObject*, platform::TMouseButton, platform::TShiftState, int, int) {
  const int index = NpcRoster->IndexOf("teste");
  if (index < 0) return;
  if (auto* npc = AsNpc(NpcRoster->Objects(index))) {
    npc->WalkTo(MouseX / map_u::TileSize, MouseY / map_u::TileSize);
  }
}

}  // namespace main_f

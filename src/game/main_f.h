#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "map_u.h"
#include "platform/application.h"
#include "platform/dx_draw.h"
#include "platform/dx_image_list.h"
#include "platform/dx_sprite.h"
#include "platform/dx_timer.h"
#include "platform/form.h"
#include "platform/string_list.h"

namespace main_f {

// The cells of the map in view this frame, and where on the screen the first of them lies.
struct TViewWindow {
  int FirstColumn = 0;
  std::uint8_t ColumnCount = 0;
  int XOrigin = 0;
  int FirstRow = 0;
  std::uint8_t RowCount = 0;
  int YOrigin = 0;
};

// The actors of one frame filed by map row, so each row's actors are drawn after its objects.
constexpr int ActorSlotsPerRow = 10;
using TActorRows =
    std::array<std::array<platform::TSprite*, ActorSlotsPerRow>, map_u::MapSize>;

class TMainForm : public platform::TForm {
 public:
  explicit TMainForm(platform::TApplication& application);
  ~TMainForm() override;

  platform::TDXDraw Draw;
  platform::TDXTimer DrawTimer;
  platform::TDXImageList TileList;
  platform::TDXSpriteEngine Engine;
  platform::TDXImageList SpriteList;
  platform::TDXImageList ObjList;
  std::int32_t MouseX = 0;
  std::int32_t MouseY = 0;
  std::unique_ptr<platform::TStringList> NpcRoster;

  void FormCreate(platform::TObject* Sender);
  void DrawInitialize(platform::TObject* Sender);
  void DrawTimerTimer(platform::TObject* Sender, int LagCount);
  void DrawMouseMove(platform::TObject* Sender, platform::TShiftState Shift, int X, int Y);
  void DrawKeyDown(platform::TObject* Sender, std::uint16_t& Key, platform::TShiftState Shift);
  void DrawKeyUp(platform::TObject* Sender, std::uint16_t& Key, platform::TShiftState Shift);
  void DrawMouseUp(platform::TObject* Sender, platform::TMouseButton Button,
                   platform::TShiftState Shift, int X, int Y);
  // The hero never walks on by itself once the player has switched away.
  void FormDeactivate(platform::TObject* Sender);

  void BuildWorld();
  void RebuildBlocking();
  // Also places every actor it draws, and the hero's contact test in the next tick reads those
  // places: contacts are judged on the frame the player last saw.
  void DrawView();
  void DrawStatus();
  void SpawnNpc(const std::string& name, std::int32_t column, std::int32_t row);
  // The one way an NPC leaves the game: out of the roster, and freed by the sprite container.
  void RemoveNpc(int index);

  // The window values of the last view drawn.
  const TViewWindow& View() const { return view_; }

 private:
  void ApplyStoredDefinition();
  // The steps of the tick, in its order, around DrawView and DrawStatus.
  void ClearFrame();
  void HeroTickStep();
  // Whether any NPC walked.
  bool NpcTickStep();
  void PresentFrame();
  bool NothingMoves() const;
  void FillActorRows(TActorRows& actorRows) const;
  void DrawGroundRow(int firstColumn, int row, int xOrigin, int columnCount, int y);
  void DrawObjectRow(int firstColumn, int row, int xOrigin, int columnCount, int y,
                     const TActorRows& actorRows);
  void DrawObjectCell(int column, int row, int x, int y);
  void DrawRowActors(int row, const TActorRows& actorRows);

  TViewWindow view_;
};

}  // namespace main_f

#include "main_f.h"

#include "art.h"
#include "main_f_definition.h"
#include "sprites_u.h"

namespace main_f {

using namespace sprites_u;
using platform::TObject;

namespace {

void AddPictures(platform::TDXImageList& list, std::span<const TPictureDefinition> pictures) {
  for (const TPictureDefinition& picture : pictures) {
    platform::TPictureCollectionItem& item = list.Add(picture.Name, picture.Picture());
    item.PatternWidth = picture.PatternWidth;
    item.PatternHeight = picture.PatternHeight;
    item.Transparent = picture.Transparent;
    item.TransparentColor = picture.TransparentColor;
  }
}

}  // namespace

TMainForm::TMainForm(platform::TApplication& application)
    : TForm(application),
      Draw(*this),
      DrawTimer(*this),
      TileList(Draw),
      Engine(Draw),
      SpriteList(Draw),
      ObjList(Draw) {
  ApplyStoredDefinition();
  DoCreate();
}

TMainForm::~TMainForm() {
  // The actors go with the sprite container; nothing may keep pointing at them.
  ResetUnitState();
}

void TMainForm::ApplyStoredDefinition() {
  const TMainFormDefinition& d = MainFormDefinition;
  SetPosition(d.Left, d.Top);
  SetWidth(d.Width);
  SetHeight(d.Height);
  SetCaption(d.Caption);
  SetIcon(art::WindowIconBmp());
  KeyPreview = d.KeyPreview;
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnDeactivate = [this](TObject* s) { FormDeactivate(s); };
  // The rules have a key that reaches Draw run its handler twice: once through the form's
  // preview, once through Draw, which shares the handlers.
  OnKeyDown = [this](TObject* s, std::uint16_t& k, platform::TShiftState sh) { DrawKeyDown(s, k, sh); };
  OnKeyUp = [this](TObject* s, std::uint16_t& k, platform::TShiftState sh) { DrawKeyUp(s, k, sh); };

  // Stored settings left out, as they have no effect here: Draw's AutoInitialize, AutoSize,
  // SurfaceWidth, SurfaceHeight, WaitVBlank and Center (the surface is initialized by FormCreate
  // alone, always follows Draw's size, a frame is shown when it is presented, and always
  // centred), and the colour key of the opaque sand.
  Draw.Surface().DefaultFont.Faces = art::OverlayFaces();
  Draw.OnInitialize = [this](TObject* s) { DrawInitialize(s); };
  Draw.OnKeyDown = OnKeyDown;
  Draw.OnKeyUp = OnKeyUp;
  Draw.OnMouseMove = [this](TObject* s, platform::TShiftState sh, int x, int y) {
    DrawMouseMove(s, sh, x, y);
  };
  Draw.OnMouseUp = [this](TObject* s, platform::TMouseButton b, platform::TShiftState sh, int x,
                          int y) { DrawMouseUp(s, b, sh, x, y); };

  DrawTimer.Interval = d.TimerInterval;
  DrawTimer.ActiveOnly = d.TimerActiveOnly;
  DrawTimer.SetEnabled(d.TimerEnabled);
  DrawTimer.OnTimer = [this](TObject* s, int lag) { DrawTimerTimer(s, lag); };

  AddPictures(TileList, d.TileList);
  AddPictures(SpriteList, d.SpriteList);
  AddPictures(ObjList, d.ObjList);
}

void TMainForm::FormCreate(TObject*) {
  ActorImages = &SpriteList;
  BuildWorld();
  HeroTileX = 1;
  HeroTileY = 1;
  Hero = &Engine.Engine.Create<THeroi>();
  PlaceHero();
  HeroOffsetX = 0.0;
  HeroOffsetY = 16.0;
  SetWidth(483);
  SetHeight(291);
  NpcRoster = std::make_unique<platform::TStringList>();
  SpawnNpc("teste", 4, 6);
  SpawnNpc("teste2", 2, 3);
  Draw.Initialize();
}

void TMainForm::DrawInitialize(TObject*) { DrawTimer.SetEnabled(true); }

void TMainForm::DrawTimerTimer(TObject*, int) {
  if (!Draw.CanDraw()) return;
  ClearFrame();
  HeroTickStep();
  DrawView();
  const bool npcsWalked = NpcTickStep();
  DrawStatus();
  PresentFrame();
  // The view was drawn before the NPCs' step, so a tick in which one walked is shown only by
  // the next. An NPC goes only on the hero's touch, and a walking hero keeps the timer awake.
  // Otherwise, at rest every further tick would draw this same frame until the player acts.
  DrawTimer.AsleepUntilEvent = !npcsWalked && NothingMoves();
}

void TMainForm::ClearFrame() { Draw.Surface().Fill(0); }

void TMainForm::HeroTickStep() {
  if (Hero->MoveBits != 0) {
    Hero->Move(6);
  } else if (!Hero->Standing) {
    Hero->SetStanding(true);
  }
}

// Removing entry i moves the later entries down, so i steps back to visit the one that moved
// in: every NPC gets exactly one walk step per tick.
bool TMainForm::NpcTickStep() {
  bool walked = false;
  for (int i = 0; i < NpcRoster->Count(); ++i) {
    auto* npc = AsNpc(NpcRoster->Objects(i));
    if (!npc) continue;
    if (npc->MoveBits != 0) {
      npc->WalkStep(3);
      walked = true;
    }
    if (npc->Removed) {
      RemoveNpc(i);
      --i;
    }
  }
  return walked;
}

void TMainForm::PresentFrame() { Draw.Flip(); }

// After the hero's step a hero with no key held always stands.
bool TMainForm::NothingMoves() const {
  if (Hero->MoveBits != 0) return false;
  for (int i = 0; i < NpcRoster->Count(); ++i) {
    const auto* npc = AsNpc(NpcRoster->Objects(i));
    if (npc && npc->MoveBits != 0) return false;
  }
  return true;
}

void TMainForm::RemoveNpc(int index) {
  platform::TObject* entry = NpcRoster->Objects(index);
  NpcRoster->Delete(index);
  if (auto* npc = AsNpc(entry)) Engine.Engine.Free(*npc);
}

void TMainForm::SpawnNpc(const std::string& name, std::int32_t column, std::int32_t row) {
  if (NpcRoster->IndexOf(name) >= 0) return;
  TNPC& npc = Engine.Engine.Create<TNPC>();
  NpcRoster->AddObject(name, &npc);
  npc.PlaceAt(column, row);
}

}  // namespace main_f

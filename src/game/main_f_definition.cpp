/*
 * Constant settings for the main window and its three picture tables; the definition refers to the
 * tables by span and copies nothing.
 */
#include "main_f_definition.h"

#include "art.h"

namespace main_f {

namespace {

using platform::clBlack;

// Order matters: ground cells pick a picture by position, and BuildWorld fills the map with
// picture 1, "deserto".
constexpr TPictureDefinition TileListItems[] = {
    {"grama", 32, 32, true, clBlack, art::GramaBmp},
    {"deserto", 32, 32, false, clBlack, art::DesertoBmp},
};

// The actor constructors find their pictures by these exact names.
constexpr TPictureDefinition SpriteListItems[] = {
    {"Heroi", 32, 48, true, clBlack, art::HeroiBmp},
    {"Npc", 32, 32, true, clBlack, art::NpcBmp},
};

// The tree's name is also its footprint: offset 1, two cells wide, one high.
constexpr TPictureDefinition ObjListItems[] = {
    {"121", 119, 163, true, clBlack, art::TreeBmp},
};

}  // namespace

const TMainFormDefinition MainFormDefinition = {
    .Left = 380,
    .Top = 179,
    .Width = 386,
    .Height = 307,
    .Caption = "MainForm",
    .KeyPreview = true,
    .TimerInterval = 100,
    .TimerActiveOnly = true,
    .TimerEnabled = false,
    .TileList = TileListItems,
    .SpriteList = SpriteListItems,
    .ObjList = ObjListItems,
};

}  // namespace main_f

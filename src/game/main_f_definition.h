/*
 * Plain data types describing the main window and its pictures; their pointers and spans own
 * nothing.
 */
#pragma once

#include <cstddef>
#include <span>

#include "platform/canvas.h"

namespace main_f {

// The main window's stored settings, applied when it is created.
struct TPictureDefinition {
  // In ObjList three digits also give the blocked footprint: "121" at column 6, row 6 blocks
  // columns 7 and 8 of row 5.
  const char* Name;
  int PatternWidth;
  int PatternHeight;
  bool Transparent;
  platform::TColor TransparentColor;
  std::span<const std::byte> (*Picture)();
};

struct TMainFormDefinition {
  int Left;
  int Top;
  int Width;
  int Height;
  const char* Caption;
  bool KeyPreview;
  int TimerInterval;
  bool TimerActiveOnly;
  bool TimerEnabled;
  std::span<const TPictureDefinition> TileList;
  std::span<const TPictureDefinition> SpriteList;
  std::span<const TPictureDefinition> ObjList;
};

extern const TMainFormDefinition MainFormDefinition;

}  // namespace main_f

#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "headless_application.h"
#include "main_f.h"
#include "platform/application.h"
#include "sprites_u.h"
#include "text_watch.h"

namespace kelmoran_test {

using kelmoran_replay::HeadlessApplication;

// A window event as SDL delivers it to the form, e.g. SDL_WINDOWEVENT_MINIMIZED.
void SendWindowEvent(platform::TForm& form, int id, int data1 = 0, int data2 = 0);

// A fresh main window for each test, created exactly as the game creates it.
class GameTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  main_f::TMainForm& Form() { return *form_; }
  sprites_u::THeroi& Hero() { return *sprites_u::Hero; }
  sprites_u::TNPC* Npc(const char* name);
  // Runs the tick handler n times, as the frame timer would.
  void Tick(int n = 1);
  // The overlay's lines as the last tick that drew drew them.
  const std::vector<kelmoran_replay::DrawnText>& Overlay() const { return overlay_->Texts(); }
  void KeyDown(std::uint16_t key);
  void KeyUp(std::uint16_t key);
  // 0x00RRGGBB of one pixel of the back surface.
  std::uint32_t Pixel(int x, int y);
  // Places the hero as if it had walked there.
  void PutHero(int tileX, int tileY, double offsetX, double offsetY);

 private:
  std::unique_ptr<main_f::TMainForm> form_;
  std::unique_ptr<kelmoran_replay::TextWatch> overlay_;
};

}  // namespace kelmoran_test

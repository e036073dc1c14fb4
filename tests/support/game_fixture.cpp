/*
 * Each test gets its own form on the headless application, driven by calling its handlers
 * directly, so no event loop or timer has to run. The helpers use the form without a check, so
 * SetUp must come first.
 */
#include "support/game_fixture.h"

#include <SDL.h>

namespace kelmoran_test {

void SendWindowEvent(platform::TForm& form, int id, int data1, int data2) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = SDL_GetWindowID(form.Window());
  event.window.event = static_cast<Uint8>(id);
  event.window.data1 = data1;
  event.window.data2 = data2;
  form.HandleEvent(event);
}

void GameTest::SetUp() {
  platform::TApplication& application = HeadlessApplication();
  application.SetActive(true);
  form_ = std::make_unique<main_f::TMainForm>(application);
  overlay_ = std::make_unique<kelmoran_replay::TextWatch>(form_->Draw.Surface().Canvas());
}

void GameTest::TearDown() {
  // The overlay watch was built on the form's canvas, so it goes before the form does.
  overlay_.reset();
  form_.reset();
}

sprites_u::TNPC* GameTest::Npc(const char* name) {
  const int index = form_->NpcRoster->IndexOf(name);
  // Null both for an unknown name and for an entry that is no TNPC.
  return index < 0 ? nullptr : dynamic_cast<sprites_u::TNPC*>(form_->NpcRoster->Objects(index));
}

void GameTest::Tick(int n) {
  for (int i = 0; i < n; ++i) {
    overlay_->NewFrame();
    form_->DrawTimerTimer(&form_->DrawTimer, 1);
  }
}

void GameTest::KeyDown(std::uint16_t key) { form_->KeyDown(key, 0); }

void GameTest::KeyUp(std::uint16_t key) { form_->KeyUp(key, 0); }

std::uint32_t GameTest::Pixel(int x, int y) { return form_->Draw.Surface().Pixel(x, y); }

// Only the four globals change here; no tick is run and nothing is drawn.
void GameTest::PutHero(int tileX, int tileY, double offsetX, double offsetY) {
  sprites_u::HeroTileX = tileX;
  sprites_u::HeroTileY = tileY;
  sprites_u::HeroOffsetX = offsetX;
  sprites_u::HeroOffsetY = offsetY;
}

}  // namespace kelmoran_test

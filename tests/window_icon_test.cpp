// The window icon built into the program: the hero's front standing frame, centred on a
// transparent 64 x 64 square, and the form's handling of it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "art.h"
#include "platform/form.h"
#include "support/game_fixture.h"

namespace kelmoran_test {
namespace {

// ARGB8888 pixels of a BMP held in memory, or none if SDL cannot read it.
struct Decoded {
  int w = 0;
  int h = 0;
  std::vector<std::uint32_t> px;
  std::uint32_t At(int x, int y) const { return px.at(static_cast<std::size_t>(y * w + x)); }
};

Decoded Decode(std::span<const std::byte> bmp) {
  Decoded out;
  SDL_Surface* raw = SDL_LoadBMP_RW(SDL_RWFromConstMem(bmp.data(), static_cast<int>(bmp.size())), 1);
  if (raw == nullptr) {
    ADD_FAILURE() << SDL_GetError();
    return out;
  }
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  out.w = s->w;
  out.h = s->h;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch);
    out.px.insert(out.px.end(), row, row + s->w);
  }
  SDL_FreeSurface(s);
  return out;
}

constexpr std::uint32_t Alpha(std::uint32_t argb) { return argb >> 24; }
constexpr std::uint32_t Rgb(std::uint32_t argb) { return argb & 0xFFFFFF; }

TEST(WindowIcon, IsTheHeroFrontFrameOnTransparentSquare) {
  HeadlessApplication();
  const Decoded icon = Decode(art::WindowIconBmp());
  const Decoded sheet = Decode(art::HeroiBmp());
  ASSERT_EQ(icon.w, 64);
  ASSERT_EQ(icon.h, 64);
  ASSERT_GE(sheet.w, 32);
  ASSERT_GE(sheet.h, 48);
  // A 32 x 48 frame fits 64 x 64 once: 16 columns of margin left and right, 8 rows above and below.
  int opaque = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const bool inFrame = x >= 16 && x < 48 && y >= 8 && y < 56;
      const std::uint32_t hero = inFrame ? Rgb(sheet.At(x - 16, y - 8)) : 0;
      const std::uint32_t got = icon.At(x, y);
      if (hero == 0) {
        if (Alpha(got) != 0) ADD_FAILURE() << "visible background at " << x << "," << y;
      } else {
        ++opaque;
        if (Alpha(got) != 0xFF || Rgb(got) != hero) {
          ADD_FAILURE() << "at " << x << "," << y << std::hex << ": icon " << got << ", hero " << hero;
        }
      }
    }
  }
  // The frame really holds a figure, so the comparison above had something to compare.
  EXPECT_GT(opaque, 32 * 48 / 2);
}

TEST(WindowIcon, FormTakesAnIconAndRefusesWhatIsNotOne) {
  platform::TForm form(HeadlessApplication());
  EXPECT_NO_THROW(form.SetIcon(art::WindowIconBmp()));
  const std::byte notABitmap[] = {std::byte{'P'}, std::byte{'N'}, std::byte{'G'}, std::byte{0}};
  struct Row {
    const char* what;
    std::span<const std::byte> bytes;
  };
  const Row rows[] = {
      {"four bytes that are no BMP", notABitmap},
      {"nothing", {}},
      {"a BMP cut short", art::WindowIconBmp().first(60)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_THROW(form.SetIcon(row.bytes), platform::EPlatformError);
  }
}

}  // namespace
}  // namespace kelmoran_test

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "main_f.h"
#include "sprites_u.h"

namespace main_f {

using namespace sprites_u;

namespace {

// One overlay line, its parts put one after another and cut short at its end as snprintf would:
// snprintf itself cost the browser's idle tick about as much as drawing the map.
class TLine {
 public:
  TLine& operator<<(std::string_view part) {
    const std::size_t n = std::min(part.size(), text_.size() - 1 - length_);
    std::copy_n(part.data(), n, text_.data() + length_);
    length_ += n;
    return *this;
  }
  TLine& operator<<(long long number) {
    std::array<char, 24> digits;
    const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr;
    return *this << std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data()));
  }
  const char* Text() const { return text_.data(); }

 private:
  std::array<char, 64> text_{};  // the last byte is never written: it stays the terminating zero
  std::size_t length_ = 0;
};

}  // namespace

// The pointer's screen cell, as bytes: a pointer left of or above the surface wraps to 255 and
// below. "Bloqueado" shows where an actor may not step, which includes every cell off the map.
void TMainForm::DrawStatus() {
  platform::TCanvas& canvas = Draw.Surface().Canvas();
  canvas.Font.Color = platform::clRed;
  canvas.Font.Style = platform::fsBold;
  canvas.Font.Size = 10;
  const auto h = static_cast<std::uint8_t>(canvas.TextHeight("X"));
  const auto c = static_cast<std::uint8_t>(MouseX / map_u::TileSize);
  const auto r = static_cast<std::uint8_t>(MouseY / map_u::TileSize);

  lastStatus_.Count = 0;
  WriteStatusLine(0, (TLine() << "Bloco: " << c << "." << r).Text());
  WriteStatusLine(h, (TLine() << "Pos: " << HeroTileX << "." << HeroTileY << " Mod: "
                              << static_cast<long long>(std::trunc(HeroOffsetX)) << "."
                              << static_cast<long long>(std::trunc(HeroOffsetY)))
                         .Text());
  if (map_u::CellBlocked(c, r)) WriteStatusLine(2 * h, "Bloqueado");
  // The canvas writes straight into the back surface: it holds no device context to release.
}

void TMainForm::WriteStatusLine(int y, const char* text) {
  platform::TCanvas& canvas = Draw.Surface().Canvas();
  canvas.TextOut(0, y, text);
  TStatusLine& line = lastStatus_.Lines[static_cast<std::size_t>(lastStatus_.Count++)];
  // The last byte is never written: it stays the terminating zero.
  std::strncpy(line.Text.data(), text, line.Text.size() - 1);
  const platform::TSize extent = canvas.TextExtent(text);
  line.Box = platform::TRect{0, y, extent.cx, y + extent.cy};
}

}  // namespace main_f

// Long runs of seeded random input on a headless main window, checking after every tick what
// must hold whatever the player does. A failure names its seed and tick and writes the input so
// far as a kelmoran-replay script.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "art.h"
#include "map_u.h"
#include "platform/dx_draw.h"
#include "platform/virtual_keys.h"
#include "support/game_fixture.h"
#include "support/game_invariants.h"

namespace kelmoran_test {
namespace {

using platform::TMouseButton;
using sprites_u::HeroOffsetX;
using sprites_u::HeroOffsetY;
using sprites_u::HeroTileX;
using sprites_u::HeroTileY;

constexpr int TicksPerSeed = 10'000;
// Looked at before a burst of spawns starts, not between the spawns of one burst.
constexpr int MostSpawnsPerSeed = 300;
constexpr std::int32_t Int32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Int32Max = std::numeric_limits<std::int32_t>::max();

// Arrows and ArrowBits go together by index: entry i of one is the key for the move bit at entry i
// of the other, so a change of order must be made in both.
constexpr std::array<std::uint16_t, 4> Arrows = {platform::VK_RIGHT, platform::VK_LEFT,
                                                 platform::VK_UP, platform::VK_DOWN};
constexpr std::array<std::uint8_t, 4> ArrowBits = {sprites_u::MoveRight, sprites_u::MoveLeft,
                                                   sprites_u::MoveUp, sprites_u::MoveDown};

// The input given so far, as kelmoran-replay script lines; runs of ticks are kept as one line.
class TScript {
 public:
  // Clearing the count makes the next tick start a line of its own after this one.
  void Add(std::string line) {
    lines_.push_back(std::move(line));
    pendingTicks_ = 0;
  }
  // While pendingTicks_ is above 0 the last line is the current run of ticks, so it can be taken
  // off and written again with the higher count: "tick" becomes "tick 2".
  void Tick() {
    if (pendingTicks_ > 0) lines_.pop_back();
    ++pendingTicks_;
    lines_.push_back(pendingTicks_ == 1 ? "tick" : "tick " + std::to_string(pendingTicks_));
  }
  std::string Text() const {
    std::string text;
    for (const std::string& line : lines_) text += line + "\n";
    return text;
  }
  // Taking the smaller of count and size keeps the unsigned subtraction from wrapping: with 5
  // lines and a count of 30 it starts at 0.
  std::string Tail(std::size_t count) const {
    std::string text;
    for (std::size_t i = lines_.size() - std::min(count, lines_.size()); i < lines_.size(); ++i) {
      text += "  " + lines_[i] + "\n";
    }
    return text;
  }

 private:
  std::vector<std::string> lines_;
  int pendingTicks_ = 0;
};

// Each seed is one run: random input, a tick, then the checks. Input methods do three things
// together: write the script line, pass the input to the game, and update the run's own record
// (held arrows, pointer). The checks compare the game with that record, so a new input method that
// leaves out one of the three gives false failures or a script that does not reproduce them.
class SoakTest : public GameTest, public testing::WithParamInterface<std::uint32_t> {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    random_.seed(GetParam());
    // A copy taken before any input, so the checks compare with the map as it was at the start.
    startMap_ = std::make_unique<map_u::TWorldMap>(map_u::WorldMap);
    // A surface one text line high, on which expected overlay text is drawn. Its font and colours
    // must equal those of the game's overlay, or the pixel comparison fails.
    reference_.Recreate(512, 16);
    reference_.DefaultFont.Faces = art::OverlayFaces();
    platform::TCanvas& canvas = reference_.Canvas();
    canvas.Font.Color = platform::clRed;
    canvas.Font.Style = platform::fsBold;
    canvas.Font.Size = 10;
    canvas.Brush.Color = platform::clWhite;
  }

  // --- input, each applied and recorded ----------------------------------------------------

  int Roll(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }
  // Roll and Chance both draw from random_, so one added or moved call changes the rest of the run
  // for every seed. The standard distributions may also differ between C++ libraries; the written
  // script does not depend on them.
  bool Chance(double p) { return std::bernoulli_distribution(p)(random_); }

  // A held arrow is released nine times in ten and otherwise pressed again; one not held is
  // pressed nine times in ten and otherwise released.
  void PressOrReleaseArrow() {
    const int i = Roll(4);
    const bool held = heldArrows_ & ArrowBits[static_cast<std::size_t>(i)];
    // Now and then a held key repeats, or a key not held is released.
    const bool down = Chance(0.1) ? held : !held;
    Key(down, Arrows[static_cast<std::size_t>(i)]);
  }

  void OtherKey() {
    // 36 and 41 lie on either side of the arrows' key codes, 37 to 40, and would catch a range
    // test that is off by one. The other half of the draws covers all 16-bit codes and can hit an
    // arrow, which Key then records as held or released.
    static constexpr std::array<std::uint16_t, 8> nearArrows = {0, 36, 41, 13, 27, 32, 65, 112};
    const std::uint16_t code =
        Chance(0.5) ? nearArrows[static_cast<std::size_t>(Roll(8))]
                    : static_cast<std::uint16_t>(Roll(65536));
    Key(Chance(0.5), code);
  }

  void Key(bool down, std::uint16_t code) {
    script_.Add(std::string(down ? "keydown " : "keyup ") + std::to_string(code));
    for (std::size_t i = 0; i < Arrows.size(); ++i) {
      if (code != Arrows[i]) continue;
      if (down) {
        heldArrows_ |= ArrowBits[i];
      } else {
        // The ~ works on an int; the cast brings the mask back to the 8 bits of heldArrows_.
        heldArrows_ &= static_cast<std::uint8_t>(~ArrowBits[i]);
      }
    }
    if (down) {
      Form().KeyDown(code, 0);
    } else {
      Form().KeyUp(code, 0);
    }
  }

  // One draw in six each gives the smallest value, the largest, any 32-bit value, or one from
  // -2500 to 2499; the remaining third falls inside the extent. The extent is raised to at least 1
  // because Roll(0) would ask for the empty range 0 to -1.
  std::int32_t Coordinate(int extent) {
    switch (Roll(6)) {
      case 0: return Int32Min;
      case 1: return Int32Max;
      case 2: return std::uniform_int_distribution<std::int32_t>(Int32Min, Int32Max)(random_);
      case 3: return Roll(5000) - 2500;
      default: return Roll(std::max(extent, 1));
    }
  }

  void MoveMouse() {
    const std::int32_t x = Coordinate(Form().ClientWidth());
    const std::int32_t y = Coordinate(Form().ClientHeight());
    script_.Add("mousemove " + std::to_string(x) + " " + std::to_string(y));
    Form().Draw.MouseMove(0, x, y);
    // Kept for CheckOverlay, which works out the expected cell from these and not from the form's
    // own pointer.
    mouseX_ = x;
    mouseY_ = y;
  }

  void ReleaseButton() {
    static constexpr std::array<const char*, 5> names = {"left", "right", "middle", "extra1",
                                                         "extra2"};
    const int which = Roll(5);
    if (which >= 3) {
      // The script has no name for the extra buttons; the game treats every button alike.
      script_.Add(std::string("# ") + names[static_cast<std::size_t>(which)] + " released");
      script_.Add("mouseup left");
    } else {
      script_.Add(std::string("mouseup ") + names[static_cast<std::size_t>(which)]);
    }
    // The release happens where the form last saw the pointer, so the script line needs no
    // position.
    Form().Draw.MouseUp(static_cast<TMouseButton>(which), 0, Form().MouseX, Form().MouseY);
  }

  void LoseFocus() {
    script_.Add("focusout");
    HeadlessApplication().SetActive(false);
    Form().Deactivate();
    // Losing focus must let go of the arrows in the game too: Problems compares the hero's move
    // bits with this 0 after the next tick.
    heldArrows_ = 0;
    // The number of ticks to run without focus, 1 to 30. A second loss of focus in that time draws
    // it anew.
    inactiveTicks_ = 1 + Roll(30);
  }

  void Resize() {
    // Sides spread evenly over their number of binary digits, so small and huge are both common.
    const auto side = [this] {
      // 0 to 12 binary digits after the leading one: 3 gives 8 to 15, 0 gives just 1, and 12 gives
      // 4096 or more, cut to 4096. A side is never 0.
      const int bits = Roll(13);
      return std::clamp((1 << bits) + Roll(1 << bits), 1, 4096);
    };
    const int width = side();
    const int height = side();
    script_.Add("resize " + std::to_string(width) + " " + std::to_string(height));
    Form().ResizeClient(width, height);
  }

  void Spawn() {
    std::string name;
    switch (Roll(4)) {
      // A quarter of the spawns reuse the names from the start, the rest one of 400, so names
      // already listed come up often.
      case 0: name = Roll(2) ? "teste" : "teste2"; break;
      default: name = "npc" + std::to_string(Roll(400)); break;
    }
    // Mixed case, such as nPc12 after npc12, tries the roster's comparison, which ignores case.
    for (char& c : name) {
      if (c >= 'a' && c <= 'z' && Chance(0.3)) c = static_cast<char>(c - 'a' + 'A');
    }
    const bool atHero = Chance(0.1);
    const int column = atHero ? HeroTileX : Roll(map_u::MapSize);
    // At the hero means his cell or the one below it; the minimum keeps that on the map when he
    // stands in the last row.
    const int row = atHero ? std::min(HeroTileY + Roll(2), map_u::MapSize - 1) : Roll(map_u::MapSize);
    script_.Add("spawn " + name + " " + std::to_string(column) + " " + std::to_string(row));
    Form().SpawnNpc(name, column, row);
    // Counts requests, including those that add nothing because the name is already listed.
    ++spawns_;
  }

  void InputBeforeTick() {
    // Runs before the other input, so focus is back for this tick. A count of 1 means that exactly
    // one tick ran without focus.
    if (inactiveTicks_ > 0 && --inactiveTicks_ == 0) {
      script_.Add("# focus back");
      HeadlessApplication().SetActive(true);
    }
    // The chances are independent, so one tick can get several inputs or none. Over 10,000 ticks,
    // 0.15 makes about 1,500 arrow events and 0.004 about 40 losses of focus.
    if (Chance(0.15)) PressOrReleaseArrow();
    if (Chance(0.02)) OtherKey();
    if (Chance(0.05)) MoveMouse();
    if (Chance(0.03)) ReleaseButton();
    if (Chance(0.004)) LoseFocus();
    // A huge surface costs a lot to clear every tick: it is left again soon.
    const bool huge = Form().ClientWidth() * Form().ClientHeight() > 1'000'000;
    if (Chance(huge ? 0.2 : 0.003)) Resize();
    if (spawns_ < MostSpawnsPerSeed && Chance(0.04)) {
      for (int burst = Chance(0.1) ? 1 + Roll(20) : 1; burst > 0; --burst) Spawn();
    }
  }

  // --- what must hold after every tick -------------------------------------------------------

  // The checks every run shares, then what only this run's own record of the input can tell.
  std::string Problems() {
    std::ostringstream problems;
    problems << GameProblems(Form(), Overlay().size(), *startMap_, true);
    // The bits must match exactly, opposite arrows held together included. int{} prints them as a
    // number, where a std::uint8_t would print as a character.
    if (Hero().MoveBits != heldArrows_) {
      problems << "hero move bits " << int{Hero().MoveBits} << " while the arrows held are "
               << int{heldArrows_} << "\n";
    }
    // Checked in this direction only: a hero who stands while an arrow is held is not reported.
    if (heldArrows_ == 0 && !Hero().Standing) problems << "no arrow held and the hero walks\n";
    CheckOverlay(problems);
    return problems.str();
  }

  // Against what the run knows by itself: the pointer it moved, whose cell wraps as a byte
  // (truncating division, then modulo 256), the start map's blocked cells, and the hero's cell
  // and offsets, of which the line shows the whole pixels towards zero; then every line's box
  // must show in the picture that text as a canvas of its own draws it.
  void CheckOverlay(std::ostream& problems) {
    const std::vector<kelmoran_replay::DrawnText>& lines = Overlay();
    // Adding 256 before the second modulo lifts negative remainders: -40 / 32 = -1, then -1 + 256
    // = 255. For 8192 the cell 256 becomes 0.
    const auto byteCell = [](std::int32_t at) { return ((at / map_u::TileSize) % 256 + 256) % 256; };
    const int c = byteCell(mouseX_), r = byteCell(mouseY_);
    // InsideMap has to come first: a wrapped cell can be as high as 255, past the end of Blocked.
    const bool blocked = !map_u::InsideMap(c, r) || startMap_->Blocked[c][r];
    if (lines.size() != (blocked ? 3u : 2u)) {
      problems << "overlay of " << lines.size() << " lines, " << (blocked ? 3 : 2) << " expected\n";
      return;
    }
    const std::string cell = "Bloco: " + std::to_string(c) + "." + std::to_string(r);
    if (lines[0].Text != cell) {
      problems << "overlay line 0 \"" << lines[0].Text << "\", expected \"" << cell << "\"\n";
    }
    CheckHeroLine(lines[1].Text, problems);
    if (blocked && lines[2].Text != "Bloqueado") {
      problems << "overlay line 2 \"" << lines[2].Text << "\", expected \"Bloqueado\"\n";
    }
    for (std::size_t i = 0; i < lines.size(); ++i) CheckLinePicture(i, lines[i], problems);
  }

  void CheckHeroLine(const std::string& text, std::ostream& problems) {
    int tileX = 0, tileY = 0, length = 0;
    long long modX = 0, modY = 0;
    // %n is not part of the count of 4 that sscanf returns. It gives the length read, which must
    // be the whole text, so anything after the last number is an error.
    const bool read = std::sscanf(text.c_str(), "Pos: %d.%d Mod: %lld.%lld%n", &tileX, &tileY,
                                  &modX, &modY, &length) == 4 &&
                      length == static_cast<int>(text.size());
    // Accepts whole only if it is offset without its fraction: for -7.75 that is -7, since 7 <=
    // 7.75 < 8, while -8 fails. A whole of 0 has no sign, so it fits both -0.5 and 0.5.
    const auto towardsZero = [](double offset, long long whole) {
      const double size = std::abs(static_cast<double>(whole));
      return (whole == 0 || (whole > 0) == (offset > 0)) && size <= std::abs(offset) &&
             std::abs(offset) < size + 1;
    };
    if (!read || tileX != HeroTileX || tileY != HeroTileY || !towardsZero(HeroOffsetX, modX) ||
        !towardsZero(HeroOffsetY, modY)) {
      problems << "overlay line 1 \"" << text << "\" for the hero at " << HeroTileX << "."
               << HeroTileY << " offsets " << HeroOffsetX << ", " << HeroOffsetY << "\n";
    }
  }

  // Red bold 10-point text on a white box of its own extent, one line every 16 pixels.
  void CheckLinePicture(std::size_t index, const kelmoran_replay::DrawnText& line,
                        std::ostream& problems) {
    platform::TCanvas& canvas = reference_.Canvas();
    const platform::TSize extent = canvas.TextExtent(line.Text);
    if (line.X != 0 || line.Y != 16 * static_cast<int>(index) || line.Width != extent.cx ||
        line.Height != 16) {
      problems << "overlay box " << index << " at " << line.X << "," << line.Y << " of "
               << line.Width << " x " << line.Height << "\n";
      return;
    }
    // Clears the line drawn before, which may have been longer than this one.
    reference_.Fill(0);
    canvas.TextOut(0, 0, line.Text);
    const platform::TDirectDrawSurface& shown = Form().Draw.Surface();
    // Compares only what fits on the surface, which can be as small as 1 x 1. For a line below the
    // bottom edge the height turns negative, such as 10 - 16 = -6, and the loops do not run.
    const int across = std::min(line.Width, shown.Width() - line.X);
    const int down = std::min(line.Height, shown.Height() - line.Y);
    for (int y = 0; y < down; ++y) {
      for (int x = 0; x < across; ++x) {
        if (shown.Pixel(line.X + x, line.Y + y) != reference_.Pixel(x, y)) {
          problems << "overlay line " << index << " differs from its text at " << line.X + x
                   << "," << line.Y + y << "\n";
          // One differing pixel is enough; reporting each would flood the message.
          return;
        }
      }
    }
  }

  // --- the run -----------------------------------------------------------------------------

  void Fail(int tick, const std::string& problems) {
    const std::string path = "soak-seed-" + std::to_string(GetParam()) + ".script";
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // message names it. A later failure of the same seed overwrites it.
    std::ofstream(path) << script_.Text();
    ADD_FAILURE() << "seed " << GetParam() << ", tick " << tick << ":\n"
                  << problems << "reproduce with: kelmoran-replay " << path
                  << " (written to the working directory); its last lines:\n"
                  << script_.Tail(30);
  }

  void Run() {
    for (int tick = 1; tick <= TicksPerSeed; ++tick) {
      InputBeforeTick();
      // Recorded before the tick runs, so the script of a failure includes the tick that failed.
      script_.Tick();
      Tick();
      const std::string problems = Problems();
      // Ends the seed at its first failure, since later ticks would mostly repeat it.
      if (!problems.empty()) return Fail(tick, problems);
    }
  }

  std::mt19937 random_;
  std::unique_ptr<map_u::TWorldMap> startMap_;
  platform::TDirectDrawSurface reference_;
  TScript script_;
  std::uint8_t heldArrows_ = 0;
  // Starts at 0, 0, so until the first MoveMouse the overlay is expected to show cell 0.0.
  std::int32_t mouseX_ = 0;
  std::int32_t mouseY_ = 0;
  int inactiveTicks_ = 0;
  int spawns_ = 0;
};

TEST_P(SoakTest, EveryTickKeepsTheGameWhole) { Run(); }

// The end of the range is left out: seeds 1 to 20, each a test of its own, make up to 200,000
// ticks.
INSTANTIATE_TEST_SUITE_P(Seeds, SoakTest, testing::Range<std::uint32_t>(1, 21));

}  // namespace
}  // namespace kelmoran_test

// Geometry of the five sprite sheets in art/: what the game's drawing code
// relies on (sizes, depths, transparent background, where figures sit).
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef KELMORAN_ART_DIR
#error "KELMORAN_ART_DIR must name the folder holding the sheets"
#endif

namespace {

// Checks the bitmap sheets under KELMORAN_ART_DIR at two levels. ReadFile and Le look at the raw
// header bytes, while Sheet lets SDL decode a file and then answers by pattern number, counted
// left to right and row by row. Helpers such as FigureBox, EnclosedBlack and StripMean boil a
// pattern down to a box, a count or a mean colour for the tests to compare. Pure black (0, 0, 0)
// stands for background throughout, so one stray black or near-black pixel can change a result.
// The tests share only constant tables and each builds its own Sheet.
std::string ArtPath(const std::string& name) { return std::string(KELMORAN_ART_DIR) + "/" + name; }

// A file that cannot be opened gives an empty vector, not an error, so callers check the size
// before indexing.
std::vector<unsigned char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads a little-endian number by starting at its highest byte: 20 00 at the offset gives 0x0020,
// that is 32. An offset past the end throws through at(), and more than four bytes would not fit
// the result.
std::uint32_t Le(const std::vector<unsigned char>& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b.at(at + static_cast<std::size_t>(i));
  return v;
}

struct Rgb {
  int r, g, b;
  // The match is exact: (0, 0, 1) already counts as part of the figure.
  bool Black() const { return r == 0 && g == 0 && b == 0; }
};

// A decoded sheet, one pattern at a time.
class Sheet {
 public:
  // A failed load marks the test as failed without stopping it, and the sheet stays 0 x 0 with no
  // pixels.
  Sheet(const std::string& name, int pattern_w, int pattern_h) : pw_(pattern_w), ph_(pattern_h) {
    SDL_Surface* raw = SDL_LoadBMP(ArtPath(name).c_str());
    if (raw == nullptr) {
      ADD_FAILURE() << name << ": " << SDL_GetError();
      return;
    }
    // The sheets have 8, 24 and 32 bits per pixel; after this conversion each pixel is one 32-bit
    // word with red in bits 16 to 23, so At needs a single way to unpack them.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_XRGB8888, 0);
    SDL_FreeSurface(raw);
    w_ = s->w;
    h_ = s->h;
    px_.resize(static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_));
    for (int y = 0; y < h_; ++y) {
      // The pitch counts bytes and may include padding, so the row start is found on a byte
      // pointer before the cast. px_ itself is packed, w_ words per row.
      const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch);
      std::copy(row, row + w_, px_.begin() + static_cast<std::ptrdiff_t>(y) * w_);
    }
    SDL_FreeSurface(s);
  }
  int Width() const { return w_; }
  int Height() const { return h_; }
  int Columns() const { return w_ / pw_; }
  // Pixel (x, y) inside pattern n.
  Rgb At(int n, int x, int y) const {
    // Integer division picks the sheet row and the remainder the column. In a 128-wide sheet of 32
    // x 48 patterns, At(5, 3, 2) has 4 columns, so it reads x 32 + 3 and y 48 + 2, index 50 * 128
    // + 35 = 6435.
    const std::uint32_t v = px_.at(static_cast<std::size_t>((n / Columns() * ph_ + y) * w_ + n % Columns() * pw_ + x));
    return {static_cast<int>(v >> 16 & 255), static_cast<int>(v >> 8 & 255), static_cast<int>(v & 255)};
  }
  // With mirrored set, column x of a is held against column pw_ - 1 - x of b, so 0 meets 31 in a
  // 32-wide pattern. Rows are never flipped.
  bool Same(int a, int b, bool mirrored) const {
    for (int y = 0; y < ph_; ++y)
      for (int x = 0; x < pw_; ++x) {
        const Rgb p = At(a, x, y), q = At(b, mirrored ? pw_ - 1 - x : x, y);
        if (p.r != q.r || p.g != q.g || p.b != q.b) return false;
      }
    return true;
  }

 private:
  int pw_, ph_, w_ = 0, h_ = 0;
  std::vector<std::uint32_t> px_;
};

// Both corners are inclusive. The start values are inside out, so the first pixel replaces all
// four; a box that still has x1 == -1 met no pixel.
struct Box {
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
};

// pw and ph must be the pattern size the sheet was opened with. Each new box is computed whole
// from the old one before it is assigned, so the four sides never mix old and new values.
Box FigureBox(const Sheet& s, int n, int pw, int ph) {
  Box b;
  for (int y = 0; y < ph; ++y)
    for (int x = 0; x < pw; ++x)
      if (!s.At(n, x, y).Black()) b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x), std::max(b.y1, y)};
  return b;
}

// Black pixels of pattern n that no 4-connected black path joins to the
// pattern's border: a figure pixel drawn pure black, which would vanish.
int EnclosedBlack(const Sheet& s, int n, int pw, int ph) {
  // One flag per pixel, row by row, set once the flood from the border has reached it.
  std::vector<char> seen(static_cast<std::size_t>(pw * ph), 0);
  std::vector<int> todo;
  auto push = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= pw || y >= ph) return;
    const auto i = static_cast<std::size_t>(y * pw + x);
    if (seen[i] || !s.At(n, x, y).Black()) return;
    seen[i] = 1;
    todo.push_back(y * pw + x);
  };
  // Every border pixel is a possible start. Corners are offered twice, and the seen flag turns the
  // second offer away.
  for (int x = 0; x < pw; ++x) push(x, 0), push(x, ph - 1);
  for (int y = 0; y < ph; ++y) push(0, y), push(pw - 1, y);
  while (!todo.empty()) {
    // Undoes y * pw + x: with pw 32, index 70 is x 6, y 2.
    const int i = todo.back();
    todo.pop_back();
    // Neighbours outside the pattern are dropped by the bounds test in push. Without it x = -1
    // would become the last pixel of the row above.
    push(i % pw + 1, i / pw), push(i % pw - 1, i / pw), push(i % pw, i / pw + 1), push(i % pw, i / pw - 1);
  }
  // What is black yet was never reached from the border is enclosed.
  int enclosed = 0;
  for (int y = 0; y < ph; ++y)
    for (int x = 0; x < pw; ++x) enclosed += s.At(n, x, y).Black() && !seen[static_cast<std::size_t>(y * pw + x)];
  return enclosed;
}

struct SheetCase {
  const char* file;
  int width, height, bpp, pattern_w, pattern_h;
  // True when black may appear as background; false when the sheet must hold no black pixel at
  // all.
  bool transparent;
};

// "121.bmp" is a single pattern as large as its sheet, and "deserto.bmp" is the only one with a
// colour table.
const SheetCase kSheets[] = {
    {"grama.bmp", 96, 128, 32, 32, 32, true},   {"deserto.bmp", 96, 128, 8, 32, 32, false},
    {"Heroi.bmp", 128, 192, 32, 32, 48, true},  {"Npc.bmp", 128, 128, 32, 32, 32, true},
    {"121.bmp", 119, 163, 24, 119, 163, true},
};

TEST(ArtSheets, StoredAsUncompressedBitmapsOfTheirDepth) {
  for (const SheetCase& c : kSheets) {
    SCOPED_TRACE(c.file);
    const auto b = ReadFile(ArtPath(c.file));
    // 54 bytes are the 14-byte file header and the 40-byte info header; the reads below rely on
    // both being there.
    ASSERT_GE(b.size(), 54u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(Le(b, 2, 4), b.size());
    EXPECT_EQ(Le(b, 14, 4), 40u);
    EXPECT_EQ(Le(b, 18, 4), static_cast<std::uint32_t>(c.width));
    // Read as unsigned, so a bitmap stored top-down, with its negative height, fails here too.
    EXPECT_EQ(Le(b, 22, 4), static_cast<std::uint32_t>(c.height));
    EXPECT_EQ(Le(b, 28, 2), static_cast<std::uint32_t>(c.bpp));
    EXPECT_EQ(Le(b, 30, 4), 0u);  // BI_RGB
    // In an 8-bit bitmap a colour count of 0 means the full 256.
    const std::uint32_t colours = c.bpp == 8 ? (Le(b, 46, 4) ? Le(b, 46, 4) : 256u) : 0u;
    // Rows are padded to whole 4-byte units: 119 pixels of 24 bits are 2856 bits, (2856 + 31) / 32
    // = 90 units, 360 bytes instead of 357.
    const std::uint32_t stride = (static_cast<std::uint32_t>(c.width * c.bpp) + 31) / 32 * 4;
    EXPECT_EQ(Le(b, 10, 4), 54 + 4 * colours);
    // Header, colour table and rows must fill the file exactly; for "121.bmp" that is 54 + 360 *
    // 163 = 58734 bytes.
    EXPECT_EQ(b.size(), 54 + 4 * colours + stride * static_cast<std::uint32_t>(c.height));
    if (c.bpp == 32) {  // SDL would take a nonzero fourth byte for alpha
      // Rows of 32-bit pixels have no padding, so steps of 4 stay on the fourth byte to the end of
      // the file.
      for (std::size_t i = Le(b, 10, 4) + 3; i < b.size(); i += 4) ASSERT_EQ(b[i], 0) << "at byte " << i;
    }
    const Sheet s(c.file, c.pattern_w, c.pattern_h);
    EXPECT_EQ(s.Width(), c.width);
    EXPECT_EQ(s.Height(), c.height);
  }
}

TEST(ArtSheets, FiguresNeverUsePureBlack) {
  for (const SheetCase& c : kSheets) {
    SCOPED_TRACE(c.file);
    const Sheet s(c.file, c.pattern_w, c.pattern_h);
    // For "Heroi.bmp" this is 128 / 32 = 4 columns by 192 / 48 = 4 rows, 16 patterns.
    const int patterns = (c.width / c.pattern_w) * (c.height / c.pattern_h);
    for (int n = 0; n < patterns; ++n) {
      SCOPED_TRACE(n);
      if (c.transparent) {
        // Black open to the border is ordinary background here, so only enclosed black counts.
        EXPECT_EQ(EnclosedBlack(s, n, c.pattern_w, c.pattern_h), 0);
      } else {
        for (int y = 0; y < c.pattern_h; ++y)
          for (int x = 0; x < c.pattern_w; ++x) ASSERT_FALSE(s.At(n, x, y).Black()) << x << "," << y;
      }
    }
  }
}

TEST(ArtSheets, HeroFramesStayInTheirBoxAndStandOnRow45) {
  const Sheet s("Heroi.bmp", 32, 48);
  for (int n = 0; n < 16; ++n) {
    SCOPED_TRACE(n);
    const Box b = FigureBox(s, n, 32, 48);
    EXPECT_GE(b.x0, 3);
    EXPECT_LE(b.x1, 29);
    EXPECT_GE(b.y0, 1);
    // An exact match, so that the feet keep one height in every frame and rows 46 and 47 stay
    // empty.
    EXPECT_EQ(b.y1, 45);
    // Together with the lower limit this puts the top in rows 1 to 3, a figure 43 to 45 rows high.
    EXPECT_LT(b.y0, 4) << "figure should be full height";
  }
}

TEST(ArtSheets, HeroStandsInFrames0And2AndStepsInFrames1And3) {
  const Sheet s("Heroi.bmp", 32, 48);
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    // First pattern of the row: row 2 starts at 8.
    const int f = row * 4;
    EXPECT_TRUE(s.Same(f, f + 2, false));
    EXPECT_FALSE(s.Same(f, f + 1, false));
    EXPECT_FALSE(s.Same(f, f + 3, false));
    // The two steps must differ from each other as well, or the walk would show one and the same
    // step twice.
    EXPECT_FALSE(s.Same(f + 1, f + 3, false));
  }
}

TEST(ArtSheets, LeftRowMirrorsRightRow) {
  const struct {
    const char* file;
    int ph;
  } cases[] = {{"Heroi.bmp", 48}, {"Npc.bmp", 32}};
  for (const auto& c : cases) {
    const Sheet s(c.file, 32, c.ph);
    for (int col = 0; col < 4; ++col) {
      SCOPED_TRACE(std::string(c.file) + " column " + std::to_string(col));
      // Patterns 4 to 7 and 8 to 11 are the second and third rows. Each frame is mirrored in
      // place, so column 1 matches column 1 and the frame order is not reversed.
      EXPECT_TRUE(s.Same(4 + col, 8 + col, true));
      EXPECT_FALSE(s.Same(4 + col, 8 + col, false)) << "a profile is not symmetric";
    }
  }
}

TEST(ArtSheets, RabbitKeepsToTheLowerPartOfItsFrame) {
  const Sheet s("Npc.bmp", 32, 32);
  for (int n = 0; n < 16; ++n) {
    SCOPED_TRACE(n);
    const Box b = FigureBox(s, n, 32, 32);
    // Must come first: an empty box has y0 = 1 << 20 and would pass the lower limits that follow.
    ASSERT_GE(b.x1, 0) << "empty frame";
    EXPECT_GE(b.y0, 4);
    EXPECT_GE(b.x0, 0);
    // Only the first two columns are held to the ground; the other two may leave it.
    if (n % 4 < 2) {
      EXPECT_GE(b.y1, 29) << "a crouching rabbit sits on the ground";
    }
    if (n % 4 == 1) {
      EXPECT_FALSE(s.Same(n - 1, n, false));
    }
  }
}

TEST(ArtSheets, TreeCrownTrunkAndRootsSitWhereTheFootprintExpects) {
  // The pattern is the whole sheet, so pattern coordinates are sheet coordinates here.
  const Sheet s("121.bmp", 119, 163);
  const Box all = FigureBox(s, 0, 119, 163);
  EXPECT_EQ(all.x0, 1);
  EXPECT_EQ(all.x1, 115);
  EXPECT_EQ(all.y0, 3);
  EXPECT_EQ(all.y1, 156) << "roots end at y 156, rows 157..162 stay empty";
  for (int y = 134; y <= 145; ++y) {
    SCOPED_TRACE(y);
    int lo = -1, hi = -1, count = 0;
    for (int x = 0; x < 119; ++x)
      if (!s.At(0, x, y).Black()) {
        if (lo < 0) lo = x;
        hi = x;
        ++count;
      }
    EXPECT_EQ(lo, 51);
    EXPECT_EQ(hi, 71);
    // 71 - 51 + 1 = 21, so the trunk has no black gap between its edges.
    EXPECT_EQ(count, 21);
  }
  // Rows are visited downwards, so the last one written is the lowest. Columns 51 to 71 are left
  // out because the trunk would otherwise count as crown.
  int crown_bottom = 0;
  for (int y = 0; y < 134; ++y)
    for (int x = 0; x < 119; ++x)
      if ((x < 51 || x > 71) && !s.At(0, x, y).Black()) crown_bottom = y;
  EXPECT_GE(crown_bottom, 120) << "the crown should come down near y 133";
}

// Which sides of a ground piece are border: grass in "deserto", the
// transparent outside of the patch in "grama".
struct PieceCase {
  int pattern;
  bool top, bottom, left, right;
};

// Patterns 3 to 11 form a 3 x 3 block, with the corners at 3, 5, 9 and 11 and the borderless
// middle at 7.
const PieceCase kPieces[] = {
    {3, true, false, true, false},  {4, true, false, false, false},  {5, true, false, false, true},
    {6, false, false, true, false}, {7, false, false, false, false}, {8, false, false, false, true},
    {9, false, true, true, false},  {10, false, true, false, false}, {11, false, true, false, true},
};

// Mean colour of the 3-pixel strip along one side of a 32 x 32 pattern,
// leaving out the half that runs into a border side across it.
Rgb StripMean(const Sheet& s, const PieceCase& c, char side) {
  const bool along_x = side == 't' || side == 'b';
  // For the top of pattern 3, whose left side is border, i runs from 16 to 31 and 16 * 3 = 48
  // pixels are averaged. A piece with borders on two opposite sides would leave nothing to
  // average; kPieces has none.
  const bool skip_low = along_x ? c.left : c.top, skip_high = along_x ? c.right : c.bottom;
  const int n = c.pattern;
  long r = 0, g = 0, b = 0, count = 0;
  for (int i = skip_low ? 16 : 0; i < (skip_high ? 16 : 32); ++i)
    for (int d = 0; d < 3; ++d) {
      // d counts inwards from the chosen side and i runs along it.
      const int x = side == 'l' ? d : side == 'r' ? 31 - d : i;
      const int y = side == 't' ? d : side == 'b' ? 31 - d : i;
      const Rgb p = s.At(n, x, y);
      r += p.r, g += p.g, b += p.b, ++count;
    }
  return {static_cast<int>(r / count), static_cast<int>(g / count), static_cast<int>(b / count)};
}

// Green must lead by more than 8: (90, 100, 60) is grass, (95, 100, 60) is not. Sandy needs red
// above green, so no colour is both, though one can be neither.
bool Grassy(Rgb c) { return c.g > c.r + 8; }
bool Sandy(Rgb c) { return c.r > c.g && c.b > 100; }

TEST(ArtSheets, DesertoPiecesHaveGrassAlongTheirBorderSides) {
  const Sheet s("deserto.bmp", 32, 32);
  for (const PieceCase& c : kPieces) {
    SCOPED_TRACE(c.pattern);
    const std::pair<char, bool> sides[] = {{'t', c.top}, {'b', c.bottom}, {'l', c.left}, {'r', c.right}};
    for (const auto& [side, grass] : sides) {
      SCOPED_TRACE(side);
      const Rgb m = StripMean(s, c, side);
      EXPECT_EQ(Grassy(m), grass);
      // Not implied by the line before, since a mean that is neither grass nor sand would slip
      // through it.
      EXPECT_EQ(Sandy(m), !grass);
    }
    EXPECT_TRUE(Sandy(s.At(c.pattern, 16, 16)) || Sandy(s.At(c.pattern, 20, 20)));
  }
  // With no side flagged, StripMean averages the full side, 32 * 3 = 96 pixels.
  const PieceCase plain_grass{1, false, false, false, false}, spot{0, false, false, false, false};
  EXPECT_TRUE(Grassy(StripMean(s, plain_grass, 't')) && Grassy(StripMean(s, plain_grass, 'b')));
  EXPECT_TRUE(Sandy(s.At(0, 16, 16)));
  EXPECT_TRUE(Grassy(StripMean(s, spot, 'l')));
  for (int corner = 0; corner < 4; ++corner) {  // inner-corner piece
    SCOPED_TRACE(corner);
    // Corners 0 to 3 become (0, 0), (31, 0), (0, 31) and (31, 31).
    EXPECT_TRUE(Grassy(s.At(2, corner % 2 * 31, corner / 2 * 31)));
  }
  EXPECT_TRUE(Sandy(s.At(2, 16, 16)));
}

// Ranges from 0 for equal colours to 765 between black and white.
int Diff(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// Pieces the world lays side by side must join without a visible seam: the
// step across the join is no larger than between neighbouring columns inside.
TEST(ArtSheets, DesertoPiecesJoinWithoutSeams) {
  const Sheet s("deserto.bmp", 32, 32);
  const struct {
    int first, second;
    bool across;  // true: second lies right of first, false: below it
  } joins[] = {
      {3, 4, true}, {4, 4, true}, {4, 5, true},  {6, 7, true},   {7, 7, true},  {7, 8, true},
      {9, 10, true}, {10, 10, true}, {10, 11, true}, {3, 6, false}, {6, 6, false}, {6, 9, false},
      {4, 7, false}, {7, 7, false}, {7, 10, false}, {5, 8, false}, {8, 8, false}, {8, 11, false},
  };
  for (const auto& j : joins) {
    SCOPED_TRACE(std::to_string(j.first) + (j.across ? " | " : " / ") + std::to_string(j.second));
    // along runs parallel to the join and step crosses it, so the sums below serve both
    // directions.
    auto pixel = [&](int n, int along, int step) { return j.across ? s.At(n, step, along) : s.At(n, along, step); };
    long seam = 0, inside = 0;
    for (int a = 0; a < 32; ++a) {
      // The last line of the first piece against the first line of the second.
      seam += Diff(pixel(j.first, a, 31), pixel(j.second, a, 0));
      for (int k = 0; k < 31; ++k) inside += Diff(pixel(j.first, a, k), pixel(j.first, a, k + 1)) + Diff(pixel(j.second, a, k), pixel(j.second, a, k + 1));
    }
    // Two pieces, 32 lines each, 31 steps between neighbours per line: 1984 steps.
    const double inside_mean = static_cast<double>(inside) / (2 * 31 * 32);
    // An inside mean of 10 allows a seam mean of 19. The added 4 keeps nearly flat pieces from
    // failing on a tiny step.
    EXPECT_LE(static_cast<double>(seam) / 32, 1.5 * inside_mean + 4);
    // the grass band continues through the join: as much grass either side
    for (int a = 0; a < 32; a += 8) {
      SCOPED_TRACE(a);
      // Compares blocks 8 pixels long and 3 deep on either side of the join, 24 pixels each, whose
      // grass counts may differ by 8.
      int first = 0, second = 0;
      for (int k = 0; k < 8; ++k)
        for (int d = 0; d < 3; ++d) {
          first += Grassy(pixel(j.first, a + k, 31 - d));
          second += Grassy(pixel(j.second, a + k, d));
        }
      EXPECT_LE(std::abs(first - second), 8);
    }
  }
}

TEST(ArtSheets, GramaIsAGrassPatchOnATransparentGround) {
  const Sheet s("grama.bmp", 32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      ASSERT_TRUE(s.At(1, x, y).Black()) << "pattern 1 is empty";
      ASSERT_FALSE(s.At(7, x, y).Black()) << "pattern 7 is covered";
    }
  EXPECT_TRUE(s.At(0, 0, 0).Black() && s.At(0, 31, 31).Black());
  EXPECT_TRUE(Grassy(s.At(0, 16, 17)));
  // Pattern 2 must be open at all four corners, each taken from the two bits of corner.
  for (int corner = 0; corner < 4; ++corner) EXPECT_TRUE(s.At(2, corner % 2 * 31, corner / 2 * 31).Black());
  EXPECT_TRUE(Grassy(s.At(2, 16, 16)));
  for (const PieceCase& c : kPieces) {
    SCOPED_TRACE(c.pattern);
    // The same flags as for "deserto.bmp", but here a border side is black at its middle and any
    // other side is covered there.
    EXPECT_EQ(s.At(c.pattern, 16, 0).Black(), c.top);
    EXPECT_EQ(s.At(c.pattern, 16, 31).Black(), c.bottom);
    EXPECT_EQ(s.At(c.pattern, 0, 16).Black(), c.left);
    EXPECT_EQ(s.At(c.pattern, 31, 16).Black(), c.right);
    EXPECT_TRUE(Grassy(s.At(c.pattern, 16, 16)));
  }
}

}  // namespace

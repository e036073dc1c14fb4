// Rasterizes a TrueType face at one size into C++ source, so that the game draws its text
// without a font renderer at run time.
//   kelmoran-bake-font FONT.ttf SIZE PIXELS_PER_INCH regular|bold NAME OUT.cpp
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "font_baker.h"

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr,
                 "usage: kelmoran-bake-font FONT.ttf SIZE PIXELS_PER_INCH regular|bold NAME "
                 "OUT.cpp\n");
    return 2;
  }
  try {
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    if (!in.good() && !in.eof()) throw std::runtime_error(std::string("cannot read ") + argv[1]);
    const std::string style = argv[4];
    if (style != "regular" && style != "bold") throw std::runtime_error("style: regular|bold");
    const std::vector<char32_t> characters = platform::LatinCharacters();
    const platform::BakedFace baked =
        platform::BakeFace(std::as_bytes(std::span(bytes)), std::atoi(argv[2]), std::atoi(argv[3]),
                           style == "bold" ? platform::fsBold : 0, characters);
    const std::string origin = std::string(argv[1]).substr(std::string(argv[1]).rfind('/') + 1);
    std::ofstream out(argv[6], std::ios::binary | std::ios::trunc);
    out << platform::FaceSource(baked, argv[5], origin);
    if (!out.good()) throw std::runtime_error(std::string("cannot write ") + argv[6]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kelmoran-bake-font: %s\n", error.what());
    return 1;
  }
  return 0;
}

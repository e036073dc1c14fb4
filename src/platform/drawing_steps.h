#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Surface;
struct SDL_Rect;

namespace platform {

struct TBitmapFace;

// What was drawn on a surface since its pixels were last brought up to date, kept as steps, so
// that a frame drawn just like the one before costs no drawing. Each step covers what it draws
// whatever lay there, so the steps that drew the pixels would only draw them again unchanged.
class DrawingSteps {
 public:
  // The whole of the surface's clip rectangle, in a pixel of the surface's format.
  void Fill(std::uint32_t pixel);
  // Part of a picture of the surface's format, copied with its colour key and clipped.
  void Picture(SDL_Surface& picture, const SDL_Rect& source, int x, int y);
  // Text on an opaque box, colours as 0x00BBGGRR.
  void Text(const TBitmapFace& face, std::uint32_t fore, std::uint32_t back, int x, int y,
            std::string_view text);

  // Draws the steps on target, unless they are just those that drew it last. True when its
  // pixels may have changed.
  bool DrawOn(SDL_Surface& target);
  // The target's pixels no longer come from the steps drawn last: it was written on directly,
  // or replaced. Steps not yet drawn are dropped.
  void Forget();

 private:
  enum class Kind : std::uint8_t { Fill, Picture, Text };
  struct Step {
    Kind kind = Kind::Fill;
    SDL_Surface* picture = nullptr;
    const TBitmapFace* face = nullptr;
    int sourceX = 0, sourceY = 0, width = 0, height = 0;
    int x = 0, y = 0;
    std::uint32_t fore = 0, back = 0;
    std::size_t textStart = 0, textLength = 0;
    bool operator==(const Step&) const = default;
  };
  static void Draw(SDL_Surface& target, const Step& step, std::string_view texts);

  std::vector<Step> pending_, drawn_;
  // The texts of the steps, one after another.
  std::string pendingText_, drawnText_;
};

}  // namespace platform

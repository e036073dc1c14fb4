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

// What was drawn on a surface since its pixels were brought up to date, so that a frame drawn
// just like the one before costs no drawing. Each step covers what it draws whatever lay there:
// the steps that drew the pixels would only draw them again unchanged.
class DrawingSteps {
 public:
  // The surface's clip rectangle.
  void Fill(std::uint32_t pixel) { pending_.push_back({.kind = Kind::Fill, .fore = pixel}); }
  // A picture of the surface's format, with its colour key.
  void Picture(SDL_Surface& picture, const SDL_Rect& source, int x, int y);
  // Text on an opaque box; colours as 0x00BBGGRR.
  void Text(const TBitmapFace& face, std::uint32_t fore, std::uint32_t back, int x, int y,
            std::string_view text);

  // Unless the steps are just those that drew target last; true when its pixels may have changed.
  bool DrawOn(SDL_Surface& target);
  // The target was written on directly, or replaced; steps not yet drawn are dropped.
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
  // The steps' texts one after another, so that a frame allocates nothing once warm.
  std::string pendingText_, drawnText_;
};

}  // namespace platform

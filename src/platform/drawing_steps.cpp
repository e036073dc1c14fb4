/*
 * Collects the steps of a frame and replays them only if they differ from the steps drawn last.
 * Picture and Text append to the pending list, and DrawOn compares it with the drawn one, draws if
 * needed and swaps the two.
 */
#include "drawing_steps.h"

#include <SDL.h>

#include <utility>

#include "canvas.h"

namespace platform {

void DrawingSteps::Picture(SDL_Surface& picture, const SDL_Rect& source, int x, int y) {
  pending_.push_back(
      {Kind::Picture, &picture, nullptr, source.x, source.y, source.w, source.h, x, y});
}

void DrawingSteps::Text(const TBitmapFace& face, std::uint32_t fore, std::uint32_t back, int x,
                        int y, std::string_view text) {
  // The start is taken before the text is appended: "ab" then "cde" give starts 0 and 2, lengths 2
  // and 3.
  pending_.push_back({Kind::Text, nullptr, &face, 0, 0, 0, 0, x, y, fore, back,
                      pendingText_.size(), text.size()});
  pendingText_ += text;
}

bool DrawingSteps::DrawOn(SDL_Surface& target) {
  // With no steps the last drawn list stays, so the next frame is still compared with it.
  if (pending_.empty()) return false;
  // Pictures and faces compare by address, not by content.
  const bool changed = pending_ != drawn_ || pendingText_ != drawnText_;
  if (changed) {
    for (const Step& step : pending_) Draw(target, step, pendingText_);
  }
  // Swapping keeps the capacity of both buffers for the next frame.
  std::swap(pending_, drawn_);
  std::swap(pendingText_, drawnText_);
  pending_.clear();
  pendingText_.clear();
  return changed;
}

void DrawingSteps::Forget() {
  pending_.clear();
  pendingText_.clear();
  drawn_.clear();
  drawnText_.clear();
}

void DrawingSteps::Draw(SDL_Surface& target, const Step& step, std::string_view texts) {
  switch (step.kind) {
    case Kind::Fill:
      SDL_FillRect(&target, nullptr, step.fore);
      break;
    case Kind::Picture: {
      SDL_Rect source{step.sourceX, step.sourceY, step.width, step.height};
      SDL_Rect place{step.x, step.y, step.width, step.height};
      SDL_BlitSurface(step.picture, &source, &target, &place);
      break;
    }
    case Kind::Text:
      WriteText(target, *step.face, step.fore, step.back, step.x, step.y,
                texts.substr(step.textStart, step.textLength));
      break;
  }
}

}  // namespace platform

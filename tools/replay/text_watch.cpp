/*
 * Copies each text the canvas reports through OnTextOut into a per-frame list.
 */
#include "text_watch.h"

namespace kelmoran_replay {

TextWatch::TextWatch(platform::TCanvas& canvas) : canvas_(canvas) {
  canvas_.OnTextOut = [this](int x, int y, platform::TSize size, std::string_view text) {
    // Clearing waits for the new frame's first text; later ones append.
    if (newFrame_) texts_.clear();
    newFrame_ = false;
    texts_.push_back(DrawnText{std::string(text), x, y, size.cx, size.cy});
  };
}

// The handler captures this, so it must not outlive the object.
TextWatch::~TextWatch() { canvas_.OnTextOut = nullptr; }

}  // namespace kelmoran_replay

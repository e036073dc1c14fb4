#pragma once

#include <string>
#include <vector>

#include "platform/canvas.h"

namespace kelmoran_replay {

struct DrawnText {
  std::string Text;
  // The box the text covers, in surface pixels.
  int X = 0, Y = 0, Width = 0, Height = 0;
};

// The texts a canvas draws while this lives, as the frames that draw them: the texts drawn
// since the last NewFrame replace those before. A frame that draws none leaves the last.
class TextWatch {
 public:
  explicit TextWatch(platform::TCanvas& canvas);
  ~TextWatch();
  TextWatch(const TextWatch&) = delete;
  TextWatch& operator=(const TextWatch&) = delete;

  void NewFrame() { newFrame_ = true; }
  const std::vector<DrawnText>& Texts() const { return texts_; }

 private:
  platform::TCanvas& canvas_;
  std::vector<DrawnText> texts_;
  bool newFrame_ = false;
};

}  // namespace kelmoran_replay

#pragma once

#include "object.h"

namespace platform {

class TForm;

// A child of a form that receives the keyboard and the mouse; it fills the form's client area.
class TControl : public TObject {
 public:
  explicit TControl(TForm& parent);
  ~TControl() override;

  TForm& Parent() const { return parent_; }
  int Width() const;
  int Height() const;

  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;

  // Input as the platform delivers it to the control.
  void KeyDown(std::uint16_t& key, TShiftState shift);
  void KeyUp(std::uint16_t& key, TShiftState shift);
  void MouseMove(TShiftState shift, int x, int y);
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y);

  // The client area changed size.
  virtual void Resized() {}
  // The window needs its contents shown again.
  virtual void Repaint() {}

 private:
  TForm& parent_;
};

}  // namespace platform

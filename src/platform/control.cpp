/*
 * Ties a control to its form from construction to destruction and hands delivered input on to
 * whichever handlers are set. Size is asked of the form at each call, so no copy can go stale.
 */
#include "control.h"

#include "form.h"

namespace platform {

TControl::TControl(TForm& parent) : parent_(parent) { parent_.AddControl(this); }

TControl::~TControl() { parent_.RemoveControl(this); }

int TControl::Width() const { return parent_.ClientWidth(); }

int TControl::Height() const { return parent_.ClientHeight(); }

// The key goes by reference, so a handler's change to it reaches the caller.
void TControl::KeyDown(std::uint16_t& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TControl::KeyUp(std::uint16_t& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

}  // namespace platform

#include "form.h"

#include <SDL.h>

#include <algorithm>
#include <iterator>

#include "application.h"
#include "dx_draw.h"
#include "target.h"
#include "virtual_keys.h"

namespace platform {

namespace {

// The frame assumed where the system reports none.
constexpr int DefaultFrameAcross = 8;
constexpr int DefaultFrameDown = 27;

constexpr int FewestBitsNeeded = 15;

// How many colours the window's display shows, when fewer than the pictures need; else 0.
long FewColoursShown(SDL_Window* window) {
  int bits = ThisTarget().ScreenDepth(window);
  if (bits <= 0) bits = static_cast<int>(SDL_BITSPERPIXEL(SDL_GetWindowPixelFormat(window)));
  if (bits <= 0 || bits >= FewestBitsNeeded) return 0;
  return 1L << bits;
}

// 0 for the keys the game does not read: it reads a 0 only as a key released.
std::uint16_t VirtualKeyCode(const SDL_Keysym& key) {
  switch (key.scancode) {
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    default: return 0;
  }
}

TMouseButton ButtonFromSdl(Uint8 button) {
  using enum TMouseButton;
  constexpr TMouseButton bySdlNumber[] = {mbLeft, mbLeft, mbMiddle, mbRight, mbExtra1, mbExtra2};
  return button < std::size(bySdlNumber) ? bySdlNumber[button] : mbLeft;
}

// Any program can tell the window it has grown far beyond all the displays together, and the
// back surface would follow: such a size is brought down to the displays' extent.
bool ClampToDisplays(int& width, int& height) {
  SDL_Rect all{0, 0, 0, 0};
  const int count = SDL_GetNumVideoDisplays();
  for (int i = 0; i < count; ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) == 0) SDL_UnionRect(&all, &bounds, &all);
  }
  const double pixelsPerUnit = ThisTarget().PixelsPerDisplayUnit();
  all.w = static_cast<int>(all.w * pixelsPerUnit);
  all.h = static_cast<int>(all.h * pixelsPerUnit);
  if (all.w <= 0 || all.h <= 0 || (width <= all.w && height <= all.h)) return false;
  width = std::min(width, all.w);
  height = std::min(height, all.h);
  return true;
}

}  // namespace

TForm::TForm(TApplication& application) : application_(application) {
  application_.StartVideo();
  window_ = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (!window_) throw EPlatformError(std::string("cannot create a window: ") + SDL_GetError());
  // SDL no longer brings pictures down to a palette: on such a display it shows garbage.
  if (const long colours = FewColoursShown(window_)) {
    SDL_DestroyWindow(window_);
    throw EPlatformError("the display shows only " + std::to_string(colours) +
                         " colours; the game needs 15-bit colour or more");
  }
  frame_ = FrameSize();
  application_.Register(this);
}

TForm::~TForm() {
  application_.Unregister(this);
  if (!window_) return;
  ThisTarget().WindowGoes(window_);
  // SDL would ask the server about a window another program destroyed, read an answer never
  // given, and may wait forever for its unmapping: the lost window is left to the program's end.
  if (!ThisTarget().WindowLost()) SDL_DestroyWindow(window_);
}

void TForm::SetPosition(int left, int top) { SDL_SetWindowPosition(window_, left, top); }

void TForm::SetWidth(int width) {
  width_ = width;
  ApplyOuterSize();
}

void TForm::SetHeight(int height) {
  height_ = height;
  ApplyOuterSize();
}

void TForm::SetCaption(const std::string& caption) { SDL_SetWindowTitle(window_, caption.c_str()); }

void TForm::SetIcon(std::span<const std::byte> bmp) {
  SDL_RWops* bytes = SDL_RWFromConstMem(bmp.data(), static_cast<int>(bmp.size()));
  SDL_Surface* icon = bytes ? SDL_LoadBMP_RW(bytes, 1) : nullptr;
  if (!icon) throw EPlatformError(std::string("the window icon cannot be read: ") + SDL_GetError());
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
}

std::pair<int, int> TForm::FrameSize() const {
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 &&
      top + left + bottom + right > 0) {
    return {left + right, top + bottom};
  }
  return {DefaultFrameAcross, DefaultFrameDown};
}

void TForm::ApplyOuterSize() {
  frame_ = FrameSize();
  const auto [across, down] = frame_;
  const int clientWidth = std::max(0, width_ - across);
  const int clientHeight = std::max(0, height_ - down);
  if (clientWidth > 0 && clientHeight > 0) SDL_SetWindowSize(window_, clientWidth, clientHeight);
  ResizeClient(clientWidth, clientHeight);
}

void TForm::ResizeClient(int width, int height) {
  if (width == clientWidth_ && height == clientHeight_) return;
  clientWidth_ = width;
  clientHeight_ = height;
  if (draw_) draw_->Resized();
}

void TForm::Show() {
  SDL_ShowWindow(window_);
  // The frame is known only once the window is on the screen, or later still.
  if (FrameSize() != frame_) ApplyOuterSize();
}

void TForm::DoCreate() {
  try {
    if (OnCreate) OnCreate(this);
  } catch (const std::exception& error) {
    application_.ShowException(error);
  }
}

void TForm::Adopt(TDXDraw* draw) {
  if (!draw_) draw_ = draw;
}

void TForm::Release(TDXDraw* draw) {
  if (draw_ == draw) draw_ = nullptr;
}

bool TForm::KeyDown(std::uint16_t key, TShiftState shift) {
  if (key != 0 && std::find(keysDown_.begin(), keysDown_.end(), key) == keysDown_.end()) {
    keysDown_.push_back(key);
  }
  const bool toForm = KeyPreview && OnKeyDown;
  const bool toDraw = key != 0 && draw_ && draw_->OnKeyDown;
  if (toForm) OnKeyDown(this, key, shift);
  if (toDraw) draw_->OnKeyDown(draw_, key, shift);
  return toForm || toDraw;
}

bool TForm::KeyUp(std::uint16_t key, TShiftState shift) {
  std::erase(keysDown_, key);
  const bool toForm = KeyPreview && OnKeyUp;
  const bool toDraw = key != 0 && draw_ && draw_->OnKeyUp;
  if (toForm) OnKeyUp(this, key, shift);
  if (toDraw) draw_->OnKeyUp(draw_, key, shift);
  return toForm || toDraw;
}

// Each KeyUp takes its key out of keysDown_: the loop goes over a copy.
void TForm::ReleaseKeys(bool onlyThoseLetGo) {
  const std::vector<std::uint16_t> held = keysDown_;
  for (const std::uint16_t key : held) {
    if (!onlyThoseLetGo || !ThisTarget().KeyStillDown(key)) KeyUp(key, 0);
  }
}

void TForm::Deactivate() {
  if (OnDeactivate) OnDeactivate(this);
}

void TForm::FocusLost() {
  ReleaseKeys(false);
  application_.SetActive(false);
  Deactivate();
}

void TForm::FocusGained() {
  ReleaseKeysLetGoUnseen();
  application_.SetActive(true);
}

bool TForm::HandleEvent(const SDL_Event& event) {
  const Uint32 id = SDL_GetWindowID(window_);
  switch (event.type) {
    case SDL_WINDOWEVENT:
      return event.window.windowID == id && HandleWindowEvent(event);
    case SDL_KEYDOWN:
      return KeysFor(event.key.windowID) && KeyDown(VirtualKeyCode(event.key.keysym), 0);
    case SDL_KEYUP:
      return KeysFor(event.key.windowID) && KeyUp(VirtualKeyCode(event.key.keysym), 0);
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return event.motion.windowID == id && HandleMouseEvent(event);
    case SDL_SYSWMEVENT:
      // The stored outer size holds: the client area gives way to the frame.
      if (ThisTarget().FrameChange(event, window_) && FrameSize() != frame_) ApplyOuterSize();
      switch (ThisTarget().KeyboardGrabChange(event, window_)) {
        case KeyboardGrab::TakenAway: FocusLost(); return true;
        case KeyboardGrab::GivenBack: FocusGained(); return true;
        case KeyboardGrab::Unchanged: return false;
      }
      return false;
    default:
      return false;
  }
}

bool TForm::KeysFor(std::uint32_t windowId) const {
  if (windowId == SDL_GetWindowID(window_)) return true;
  return windowId == 0 && ThisTarget().KeyboardOnFrame(window_);
}

bool TForm::HandleWindowEvent(const SDL_Event& event) {
  switch (event.window.event) {
    case SDL_WINDOWEVENT_SHOWN:
      RepaintWithFrame();
      return false;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
      int clientWidth = event.window.data1, clientHeight = event.window.data2;
      // The window is asked for the size it may have, so that its own surface agrees.
      if (ClampToDisplays(clientWidth, clientHeight)) {
        SDL_SetWindowSize(window_, clientWidth, clientHeight);
      }
      // With the frame the size was given for: a frame told since is yet to be applied.
      const auto [across, down] = frame_;
      width_ = clientWidth + across;
      height_ = clientHeight + down;
      ResizeClient(clientWidth, clientHeight);
      return true;
    }
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      RepaintWithFrame();
      FocusGained();
      return true;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      RepaintWithFrame();
      FocusLost();
      return true;
    case SDL_WINDOWEVENT_MINIMIZED:
      minimized_ = true;
      return true;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      minimized_ = false;
      // A window back from being minimized may have lost its picture.
      [[fallthrough]];
    case SDL_WINDOWEVENT_EXPOSED:
      if (draw_) draw_->Repaint();
      return true;
    case SDL_WINDOWEVENT_CLOSE:
      if (application_.MainForm() == this) application_.Terminate();
      return true;
    default:
      return false;
  }
}

void TForm::RepaintWithFrame() {
  if (draw_ && ThisTarget().FrameShowsWithPicture(window_)) draw_->Repaint();
}

bool TForm::HandleMouseEvent(const SDL_Event& event) {
  if (!draw_) return false;
  // The left button pressed over the surface keeps the mouse there until released.
  const auto inside = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < clientWidth_ && y < clientHeight_;
  };
  if (event.type == SDL_MOUSEMOTION) {
    const auto& motion = event.motion;
    if (!inside(motion.x, motion.y) && !leftButtonCaptured_) return false;
    draw_->MouseMove(0, motion.x, motion.y);
    return static_cast<bool>(draw_->OnMouseMove);
  }
  const auto& button = event.button;
  const TMouseButton which = ButtonFromSdl(button.button);
  // The surface has no handler for a press.
  if (event.type == SDL_MOUSEBUTTONDOWN) {
    if (which == TMouseButton::mbLeft && inside(button.x, button.y)) leftButtonCaptured_ = true;
    return false;
  }
  const bool delivered = inside(button.x, button.y) || leftButtonCaptured_;
  if (which == TMouseButton::mbLeft) leftButtonCaptured_ = false;
  if (!delivered) return false;
  draw_->MouseUp(which, 0, button.x, button.y);
  return static_cast<bool>(draw_->OnMouseUp);
}

}  // namespace platform

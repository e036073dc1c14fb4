#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "object.h"

struct SDL_Window;
union SDL_Event;

namespace platform {

class TApplication;
class TDXDraw;

// A sizeable top-level window with a caption, a stored position and an outer size.
class TForm : public TObject {
 public:
  explicit TForm(TApplication& application);
  ~TForm() override;

  TApplication& Application() const { return application_; }

  void SetPosition(int left, int top);
  // Outer size, frame and caption included.
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetWidth(int width);
  void SetHeight(int height);
  int ClientWidth() const { return clientWidth_; }
  int ClientHeight() const { return clientHeight_; }

  void SetCaption(const std::string& caption);
  // The picture the system shows for the window: a BMP, 32-bit with alpha or opaque.
  void SetIcon(std::span<const std::byte> bmp);

  // Keys reach the form's own handlers before its drawing surface's.
  bool KeyPreview = false;

  TNotifyEvent OnCreate;
  TNotifyEvent OnDeactivate;
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;

  void Show();
  bool Minimized() const { return minimized_; }

  // To the form when it previews keys, then to its drawing surface; true when a handler ran.
  bool KeyDown(std::uint16_t key, TShiftState shift);
  bool KeyUp(std::uint16_t key, TShiftState shift);
  // Delivers as up each held key the system let go of with no key-up seen.
  void ReleaseKeysLetGoUnseen() { ReleaseKeys(true); }
  void Deactivate();
  // As when the user resizes the window.
  void ResizeClient(int width, int height);

  // True when the event reached a handler of the form or of its drawing surface, or changed the
  // window's focus, size or picture: only then may a sleeping timer have something new to do.
  bool HandleEvent(const SDL_Event& event);
  SDL_Window* Window() const { return window_; }

 protected:
  // Raises OnCreate; an error it raises is reported, and creation goes on.
  void DoCreate();

 private:
  friend class TDXDraw;
  // The drawing surface that fills the client area and takes the input: the first one made.
  void Adopt(TDXDraw* draw);
  void Release(TDXDraw* draw);
  bool HandleWindowEvent(const SDL_Event& event);
  // Where the frame shows only along with a picture, its change shows the picture again.
  void RepaintWithFrame();
  // Whether keys SDL gives for the window of that id are this window's.
  bool KeysFor(std::uint32_t windowId) const;
  // The keyboard went elsewhere, its key-ups too: every held key is let go.
  void FocusLost();
  void FocusGained();
  void ReleaseKeys(bool onlyThoseLetGo);
  bool HandleMouseEvent(const SDL_Event& event);
  // The window's frame: across (left and right together), then down (top and bottom).
  std::pair<int, int> FrameSize() const;
  void ApplyOuterSize();

  TApplication& application_;
  SDL_Window* window_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int clientWidth_ = 0;
  int clientHeight_ = 0;
  // The frame the outer size was last given or taken with.
  std::pair<int, int> frame_;
  bool minimized_ = false;
  bool leftButtonCaptured_ = false;
  // The keys delivered as down and not yet as up, in the order they went down.
  std::vector<std::uint16_t> keysDown_;
  TDXDraw* draw_ = nullptr;
};

}  // namespace platform

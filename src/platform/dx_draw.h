#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "canvas.h"
#include "object.h"

struct SDL_Surface;
struct SDL_Rect;

namespace platform {

// The 32-bit back surface the game draws on.
class TDirectDrawSurface {
 public:
  TDirectDrawSurface() = default;
  ~TDirectDrawSurface();
  TDirectDrawSurface(const TDirectDrawSurface&) = delete;
  TDirectDrawSurface& operator=(const TDirectDrawSurface&) = delete;

  int Width() const;
  int Height() const;
  void Fill(std::uint32_t color);
  // 0x00RRGGBB of one pixel, 0 outside the surface.
  std::uint32_t Pixel(int x, int y) const;
  void SaveToBmp(const std::string& path) const;

  // Created on first use with DefaultFont.
  TCanvas& Canvas();
  TFont DefaultFont;

  // A black surface of this size.
  void Recreate(int width, int height);
  // The pixels, to draw on or show with SDL; nullptr before Recreate.
  SDL_Surface* Picture() const { return surface_; }

 private:
  SDL_Surface* surface_ = nullptr;
  std::unique_ptr<TCanvas> canvas_;
};

// Whether the window's surface holds the frame, of the back surface's format, at place already:
// the display server copies every pixel shown, which costs far more than comparing them. Pixels
// of any 32-bit window are compared (the browser's has red and blue the other way round).
bool WindowShows(const SDL_Surface& window, const SDL_Rect& place, const SDL_Surface& frame);

class TDXDraw;

// A component set up when the drawing surface is initialized or restored; whichever of the
// two goes first undoes the link.
class SurfaceLink {
 public:
  SurfaceLink() = default;
  SurfaceLink(const SurfaceLink&) = delete;
  SurfaceLink& operator=(const SurfaceLink&) = delete;
  virtual void SurfaceInitialized(TDXDraw& draw) = 0;

 protected:
  ~SurfaceLink();

 private:
  friend class TDXDraw;
  TDXDraw* linkedTo_ = nullptr;
};

class TForm;

// The drawing surface filling its form's client area, shown in the window on request; it takes
// the form's keyboard and mouse.
class TDXDraw : public TObject {
 public:
  explicit TDXDraw(TForm& owner);
  ~TDXDraw() override;

  TNotifyEvent OnInitialize;
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;

  void MouseMove(TShiftState shift, int x, int y);
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y);

  // A black back surface of the control's size, which it follows from then on; then the linked
  // components set up; then OnInitialize. Throws EPlatformError when it cannot be set up.
  void Initialize();
  bool Initialized() const { return initialized_; }
  // Whether the back surface may be drawn on now; lost surfaces are restored first.
  bool CanDraw();
  // Shows the back surface unscaled and centred, unless the window shows just that already.
  void Flip();

  TDirectDrawSurface& Surface() { return surface_; }

  void AddLink(SurfaceLink* link);
  void RemoveLink(SurfaceLink* link);
  void Resized();
  // The window lost its picture (uncovered, restored, its canvas reset).
  void Repaint();

 private:
  void SetUp();
  bool Restore();
  void RecreateSurface();

  // The window surface, of a size, that a frame was last shown in. A window that lost its
  // picture shows none.
  struct Shown {
    const SDL_Surface* window = nullptr;
    int width = 0, height = 0;
    bool operator==(const Shown&) const = default;
  };

  TForm& parent_;
  TDirectDrawSurface surface_;
  Shown shown_;
  std::vector<SurfaceLink*> links_;
  bool initialized_ = false;
  bool lost_ = false;
};

}  // namespace platform

#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "canvas.h"
#include "control.h"
#include "shown_frame.h"

struct SDL_Surface;
struct SDL_Rect;

namespace platform {

// A 32-bit back surface that the game draws on: pixels of its own, or the window's own pixels
// when the window can be drawn on directly.
class TDirectDrawSurface {
 public:
  TDirectDrawSurface() = default;
  ~TDirectDrawSurface();
  TDirectDrawSurface(const TDirectDrawSurface&) = delete;
  TDirectDrawSurface& operator=(const TDirectDrawSurface&) = delete;

  int Width() const;
  int Height() const;
  // Fills the clip rectangle; a fill of the whole surface is written only when needed.
  void Fill(std::uint32_t color);
  // 0x00RRGGBB of one pixel, 0 outside the surface.
  std::uint32_t Pixel(int x, int y) const;
  void SaveToBmp(const std::string& path) const;

  // Created on first use, starting from DefaultFont, and kept with its font for the surface's
  // life.
  TCanvas& Canvas();
  TFont DefaultFont;

  // Replaces the pixels by a black surface of this size.
  void Recreate(int width, int height);
  // Draws straight on a surface that someone else owns and keeps alive until the next Recreate,
  // Adopt or KeepOwnCopy; with clear it is made black first.
  void Adopt(SDL_Surface* borrowed, bool clear);
  // Moves the pixels of an adopted surface into a surface of its own.
  void KeepOwnCopy();
  bool Adopted() const { return surface_ && !owned_; }
  // The pixels, to draw on or read with SDL; a fill still deferred is written first.
  SDL_Surface* Handle() {
    WriteDeferredFill();
    return surface_;
  }
  // The surface for its size, format and clip rectangle only; its pixels may be stale.
  const SDL_Surface* Peek() const { return surface_; }
  // The pixels for a copy that will overwrite every pixel of area, which lies inside the clip
  // rectangle: a fill still deferred is written around the area rather than under it.
  SDL_Surface* HandleToCover(const SDL_Rect& area);
  void WriteDeferredFill() const;

 private:
  void Free();
  void FillRect(int left, int top, int right, int bottom, std::uint32_t color) const;

  SDL_Surface* surface_ = nullptr;
  bool owned_ = true;
  std::unique_ptr<TCanvas> canvas_;
  // A frame usually starts with a fill of the whole surface that opaque tiles then cover almost
  // entirely, so the fill waits. Opaque copies are noted as bands of rows, each with the one
  // span of columns copied over since; the rest is filled only when the pixels are needed.
  struct TCoveredBand {
    int Top, Bottom, Left, Right;
  };
  mutable bool fillDeferred_ = false;
  std::uint32_t fillColor_ = 0;
  std::array<TCoveredBand, 32> bands_{};
  int bandCount_ = 0;
};

class TDXDraw;

// A component that sets itself up when the drawing surface is initialized or restored. Linked
// by TDXDraw::AddLink; whichever of the two goes first undoes the link.
class TDXDrawLink {
 public:
  TDXDrawLink() = default;
  TDXDrawLink(const TDXDrawLink&) = delete;
  TDXDrawLink& operator=(const TDXDrawLink&) = delete;
  virtual void SurfaceInitialized(TDXDraw& draw) = 0;

 protected:
  ~TDXDrawLink();

 private:
  friend class TDXDraw;
  TDXDraw* linkedTo_ = nullptr;
};

// Faults the drawing surface can be made to meet, so that the game's handling of them can be
// exercised without a broken display.
struct TDXDrawFaults {
  bool InitializeFails = false;
  bool RestoreFails = false;
};

// The drawing surface filling its form's client area: a back surface the game draws on, shown
// in the window on request.
class TDXDraw : public TControl {
 public:
  explicit TDXDraw(TForm& owner);
  ~TDXDraw() override;

  bool AutoInitialize = false;
  // The back surface follows the control's size.
  bool AutoSize = true;
  int SurfaceWidth = 0;
  int SurfaceHeight = 0;
  // Wait for the display's vertical blank when showing, where the output offers it.
  bool WaitVBlank = true;
  // A back surface of another size than the control is shown unscaled and centred.
  bool Center = true;
  TNotifyEvent OnInitialize;
  TDXDrawFaults Faults;
  // While one lives, every drawing surface created starts with these in Faults: reaches a
  // surface that is set up while its form is being created. The faults before come back with
  // its end, however the scope is left.
  class TFaultsOfNewSurfaces {
   public:
    explicit TFaultsOfNewSurfaces(TDXDrawFaults faults) : before_(faultsOfNewSurfaces_) {
      faultsOfNewSurfaces_ = faults;
    }
    ~TFaultsOfNewSurfaces() { faultsOfNewSurfaces_ = before_; }
    TFaultsOfNewSurfaces(const TFaultsOfNewSurfaces&) = delete;
    TFaultsOfNewSurfaces& operator=(const TFaultsOfNewSurfaces&) = delete;

   private:
    TDXDrawFaults before_;
  };

  // Windowed output and a black back surface; then the linked components set up; then
  // OnInitialize. Throws EPlatformError when the surface cannot be set up.
  void Initialize();
  bool Initialized() const { return initialized_; }
  // Whether the back surface may be drawn on now; lost surfaces are restored first.
  bool CanDraw();
  // Shows the back surface in the window; in the browser, only when it changed since last shown.
  void Flip();
  // The system took the surfaces away; the next CanDraw restores them.
  void LoseSurfaces() { lost_ = true; }

  TDirectDrawSurface& Surface() { return surface_; }

  void AddLink(TDXDrawLink* link);
  void RemoveLink(TDXDrawLink* link);
  void Resized() override;
  void Repaint() override;

 private:
  bool Restore();
  void SetUpLinks();
  // A black back surface of this size, the window's own surface where it fits.
  void RecreateSurface(int width, int height);
  void ReplaceSurface(int width, int height);
  // Whether the back surface can be the window's surface: drawing on it then needs no copy.
  static bool CanAdopt(const SDL_Surface* window, int width, int height);

  static inline TDXDrawFaults faultsOfNewSurfaces_{};

  TDirectDrawSurface surface_;
  TShownFrame shownFrame_;
  std::vector<TDXDrawLink*> links_;
  bool initialized_ = false;
  bool lost_ = false;
};

}  // namespace platform

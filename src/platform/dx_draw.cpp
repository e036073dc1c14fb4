/*
 * Keeps a 32-bit back surface as large as the form's client area and copies it to the middle of
 * the window's surface. Initialize has to succeed before CanDraw allows anything. A failed resize
 * or a missing window surface marks the drawing as lost, and the next CanDraw tries the whole
 * set-up again. What was last shown is remembered, so that Flip can skip a copy that would change
 * nothing.
 */
#include "dx_draw.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>

#include "form.h"

namespace platform {

namespace {

// The pitch counts bytes, so the row is found before the cast to pixels.
const std::uint32_t* PixelRow(const SDL_Surface& surface, int y) {
  return reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface.pixels) +
                                                static_cast<std::ptrdiff_t>(y) * surface.pitch);
}

}  // namespace

TDirectDrawSurface::~TDirectDrawSurface() { SDL_FreeSurface(surface_); }

int TDirectDrawSurface::Width() const { return surface_ ? surface_->w : 0; }

int TDirectDrawSurface::Height() const { return surface_ ? surface_->h : 0; }

void TDirectDrawSurface::Fill(std::uint32_t color) {
  if (surface_) SDL_FillRect(surface_, nullptr, color);
}

std::uint32_t TDirectDrawSurface::Pixel(int x, int y) const {
  if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return 0;
  return PixelRow(*surface_, y)[x] & 0xFFFFFF;
}

void TDirectDrawSurface::SaveToBmp(const std::string& path) const {
  if (!surface_ || SDL_SaveBMP(surface_, path.c_str()) != 0) {
    throw EPlatformError("cannot save '" + path + "': " + SDL_GetError());
  }
}

TCanvas& TDirectDrawSurface::Canvas() {
  // DefaultFont is copied at this first call only; later changes to it do not reach the canvas.
  if (!canvas_) {
    canvas_ = std::make_unique<TCanvas>(*this);
    canvas_->Font = DefaultFont;
  }
  return *canvas_;
}

void TDirectDrawSurface::Recreate(int width, int height) {
  // Negative sizes become 0. The new surface is made before the old one is freed, so a failure
  // leaves the old one in use.
  SDL_Surface* fresh = SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 0), std::max(height, 0),
                                                      32, SDL_PIXELFORMAT_XRGB8888);
  if (!fresh) {
    throw EPlatformError(std::string("cannot create the back surface: ") + SDL_GetError());
  }
  SDL_FreeSurface(surface_);
  surface_ = fresh;
}

TDXDraw::TDXDraw(TForm& owner) : parent_(owner) { parent_.Adopt(this); }

TDXDraw::~TDXDraw() {
  parent_.Release(this);
  // Links that outlive this object must not call RemoveLink on it from their destructors.
  for (SurfaceLink* link : links_) link->linkedTo_ = nullptr;
}

void TDXDraw::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TDXDraw::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TDXDraw::AddLink(SurfaceLink* link) {
  link->linkedTo_ = this;
  links_.push_back(link);
}

void TDXDraw::RemoveLink(SurfaceLink* link) {
  std::erase(links_, link);
  if (link->linkedTo_ == this) link->linkedTo_ = nullptr;
}

SurfaceLink::~SurfaceLink() {
  if (linkedTo_) linkedTo_->RemoveLink(this);
}

void TDXDraw::Initialize() {
  // Cleared first, so that if SetUp throws, CanDraw refuses until a later Initialize succeeds.
  initialized_ = false;
  SetUp();
  initialized_ = true;
  if (OnInitialize) OnInitialize(this);
}

void TDXDraw::SetUp() {
  // The surface comes before the links, which read its pixel format; lost_ is cleared last, so an
  // exception on the way leaves it set.
  RecreateSurface();
  for (SurfaceLink* link : links_) link->SurfaceInitialized(*this);
  lost_ = false;
}

bool TDXDraw::Restore() {
  try {
    SetUp();
  } catch (const EPlatformError&) {
    return false;
  }
  return true;
}

bool TDXDraw::CanDraw() {
  if (!initialized_) return false;
  if (lost_ && !Restore()) return false;
  return !parent_.Minimized() && surface_.Width() > 0 && surface_.Height() > 0;
}

void TDXDraw::Resized() {
  if (!initialized_) return;
  try {
    // The links are not set up again, since the new surface has the same pixel format as the old.
    // A failure here is retried by the next CanDraw.
    RecreateSurface();
  } catch (const EPlatformError&) {
    lost_ = true;
  }
}

void TDXDraw::RecreateSurface() {
  surface_.Recreate(parent_.ClientWidth(), parent_.ClientHeight());
  shown_ = Shown{};
}

void TDXDraw::Flip() {
  if (!CanDraw()) return;
  SDL_Window* window = parent_.Window();
  // Fetched anew for each frame, because SDL invalidates the window surface when the window is
  // resized.
  SDL_Surface* target = SDL_GetWindowSurface(window);
  if (!target) {
    lost_ = true;
    return;
  }
  SDL_Surface* back = surface_.Picture();
  const Shown now{target, target->w, target->h};
  // A frame drawn anew may be the one on show still, as when a rabbit walks behind the tree.
  const bool sameWindow = now == shown_;
  shown_ = now;
  // A back surface 600 wide in a window 640 wide starts at 20. If it is larger than the window the
  // offset is negative and the blit clips it.
  SDL_Rect place{(target->w - back->w) / 2, (target->h - back->h) / 2, back->w, back->h};
  if (sameWindow && WindowShows(*target, place, *back)) return;
  SDL_BlitSurface(back, nullptr, target, &place);
  SDL_UpdateWindowSurface(window);
}

void TDXDraw::Repaint() {
  // Forgetting the last window makes Flip copy even when the pixels in memory already match, since
  // the screen itself may not.
  shown_ = Shown{};
  Flip();
}

bool WindowShows(const SDL_Surface& window, const SDL_Rect& place, const SDL_Surface& frame) {
  const SDL_PixelFormat& format = *window.format;
  // Only four-byte pixels with a full 8 bits a channel can be compared exactly, and the frame must
  // lie wholly inside the window or the loops would read past its rows. Answering false merely
  // costs a copy.
  if (format.BytesPerPixel != 4 || format.Rloss + format.Gloss + format.Bloss != 0 ||
      SDL_MUSTLOCK(&window) || place.x < 0 || place.y < 0 || place.x + frame.w > window.w ||
      place.y + frame.h > window.h) {
    return false;
  }
  for (int y = 0; y < frame.h; ++y) {
    const std::uint32_t* drawn = PixelRow(frame, y);
    const std::uint32_t* shown = PixelRow(window, place.y + y) + place.x;
    for (int x = 0; x < frame.w; ++x) {
      // Brings the window's channel order to 0x00RRGGBB: with red in the lowest byte, 0x00332211
      // becomes 0x00112233.
      const std::uint32_t rgb = (shown[x] & format.Rmask) >> format.Rshift << 16 |
                                (shown[x] & format.Gmask) >> format.Gshift << 8 |
                                (shown[x] & format.Bmask) >> format.Bshift;
      if (rgb != (drawn[x] & 0xFFFFFF)) return false;
    }
  }
  return true;
}

}  // namespace platform

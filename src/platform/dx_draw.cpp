#include "dx_draw.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "form.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

namespace {

// The browser copies a shown frame into the page's canvas pixel by pixel in script, which costs
// more than the tick that drew it: an idle game would keep the page busy repeating one picture.
#if defined(__EMSCRIPTEN__)
constexpr bool kShowOnlyChangedFrames = true;
#else
constexpr bool kShowOnlyChangedFrames = false;
#endif

// glibc keeps the memory of freed large surfaces for itself after a while of resizes; when the
// surface shrinks, the freed pages can go back to the system at once.
void GiveBackFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace

TDirectDrawSurface::~TDirectDrawSurface() {
  canvas_.reset();
  Free();
}

void TDirectDrawSurface::Free() {
  if (owned_) SDL_FreeSurface(surface_);
  surface_ = nullptr;
  owned_ = true;
  fillDeferred_ = false;
}

int TDirectDrawSurface::Width() const { return surface_ ? surface_->w : 0; }

int TDirectDrawSurface::Height() const { return surface_ ? surface_->h : 0; }

// As SDL_FillRect over the clip rectangle, written as plain stores. A fill of the whole surface
// is deferred (see HandleToCover).
void TDirectDrawSurface::Fill(std::uint32_t color) {
  if (!surface_) return;
  const SDL_Rect& clip = surface_->clip_rect;
  const bool whole = clip.x == 0 && clip.y == 0 && clip.w == surface_->w && clip.h == surface_->h;
  if (whole && surface_->format->BytesPerPixel == 4 && !SDL_MUSTLOCK(surface_)) {
    fillColor_ = color;
    fillDeferred_ = true;
    bandCount_ = 0;
    return;
  }
  WriteDeferredFill();
  if (surface_->format->BytesPerPixel != 4 || SDL_MUSTLOCK(surface_)) {
    SDL_FillRect(surface_, nullptr, color);
    return;
  }
  FillRect(clip.x, clip.y, clip.x + clip.w, clip.y + clip.h, color);
}

SDL_Surface* TDirectDrawSurface::HandleToCover(const SDL_Rect& area) {
  if (!fillDeferred_) return surface_;
  const int left = std::max(area.x, 0), right = std::min(area.x + area.w, surface_->w);
  const int top = std::max(area.y, 0), bottom = std::min(area.y + area.h, surface_->h);
  if (left >= right || top >= bottom) return surface_;
  // Newest first: copies come row by row, so the band is nearly always the last one begun.
  for (int i = bandCount_ - 1; i >= 0; --i) {
    TCoveredBand& band = bands_[static_cast<std::size_t>(i)];
    if (band.Top == top && band.Bottom == bottom) {
      // A gap between the band's span and this copy is filled now, so the span stays one span.
      if (left > band.Right) FillRect(band.Right, top, left, bottom, fillColor_);
      if (right < band.Left) FillRect(right, top, band.Left, bottom, fillColor_);
      band.Left = std::min(band.Left, left);
      band.Right = std::max(band.Right, right);
      return surface_;
    }
    if (top < band.Bottom && bottom > band.Top) {
      // Rows shared unevenly with another band: no longer worth deferring.
      WriteDeferredFill();
      return surface_;
    }
  }
  if (bandCount_ == static_cast<int>(bands_.size())) {
    WriteDeferredFill();
    return surface_;
  }
  bands_[static_cast<std::size_t>(bandCount_++)] = TCoveredBand{top, bottom, left, right};
  return surface_;
}

void TDirectDrawSurface::FillRect(int left, int top, int right, int bottom,
                                  std::uint32_t color) const {
  if (left >= right || top >= bottom) return;
  auto* first = static_cast<std::uint8_t*>(surface_->pixels) +
                static_cast<std::ptrdiff_t>(top) * surface_->pitch;
  const bool sameBytes = color == 0 || color == 0xFFFFFFFFu;
  if (sameBytes && left == 0 && right == surface_->w && surface_->pitch == surface_->w * 4) {
    std::memset(first, static_cast<int>(color & 0xFF),
                static_cast<std::size_t>(surface_->pitch) * static_cast<std::size_t>(bottom - top));
    return;
  }
  for (int row = top; row < bottom; ++row) {
    auto* pixels = reinterpret_cast<std::uint32_t*>(first) + left;
    std::fill(pixels, pixels + (right - left), color);
    first += surface_->pitch;
  }
}

void TDirectDrawSurface::WriteDeferredFill() const {
  if (!fillDeferred_) return;
  fillDeferred_ = false;
  if (!surface_) return;
  // Bands never share rows; in order of their rows, the rows between them are filled whole.
  std::array<TCoveredBand, 32> bands = bands_;
  std::sort(bands.begin(), bands.begin() + bandCount_,
            [](const TCoveredBand& a, const TCoveredBand& b) { return a.Top < b.Top; });
  int row = 0;
  for (int i = 0; i < bandCount_; ++i) {
    const TCoveredBand& band = bands[static_cast<std::size_t>(i)];
    FillRect(0, row, surface_->w, band.Top, fillColor_);
    FillRect(0, band.Top, band.Left, band.Bottom, fillColor_);
    FillRect(band.Right, band.Top, surface_->w, band.Bottom, fillColor_);
    row = band.Bottom;
  }
  FillRect(0, row, surface_->w, surface_->h, fillColor_);
}

std::uint32_t TDirectDrawSurface::Pixel(int x, int y) const {
  if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return 0;
  WriteDeferredFill();
  const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) +
                    static_cast<std::ptrdiff_t>(y) * surface_->pitch;
  return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
}

void TDirectDrawSurface::SaveToBmp(const std::string& path) const {
  WriteDeferredFill();
  if (!surface_ || SDL_SaveBMP(surface_, path.c_str()) != 0) {
    throw EPlatformError("cannot save '" + path + "': " + SDL_GetError());
  }
}

TCanvas& TDirectDrawSurface::Canvas() {
  if (!canvas_) {
    canvas_ = std::make_unique<TCanvas>(*this);
    canvas_->Font = DefaultFont;
  }
  return *canvas_;
}

void TDirectDrawSurface::Recreate(int width, int height) {
  SDL_Surface* fresh = SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 0), std::max(height, 0),
                                                      32, SDL_PIXELFORMAT_XRGB8888);
  if (!fresh) throw EPlatformError(std::string("cannot create the back surface: ") + SDL_GetError());
  Free();
  surface_ = fresh;
}

void TDirectDrawSurface::Adopt(SDL_Surface* borrowed, bool clear) {
  Free();
  surface_ = borrowed;
  owned_ = borrowed == nullptr;
  if (borrowed && clear) {
    std::memset(borrowed->pixels, 0,
                static_cast<std::size_t>(borrowed->pitch) * static_cast<std::size_t>(borrowed->h));
  }
}

void TDirectDrawSurface::KeepOwnCopy() {
  if (!Adopted()) return;
  WriteDeferredFill();
  // The copy takes the adopted surface's own format, whatever Adopt was given.
  const SDL_PixelFormat& format = *surface_->format;
  SDL_Surface* fresh = SDL_CreateRGBSurfaceWithFormat(0, surface_->w, surface_->h,
                                                      format.BitsPerPixel, format.format);
  if (!fresh) throw EPlatformError(std::string("cannot create the back surface: ") + SDL_GetError());
  if (format.palette) SDL_SetSurfacePalette(fresh, format.palette);
  if (SDL_LockSurface(surface_) != 0) {
    SDL_FreeSurface(fresh);
    throw EPlatformError(std::string("cannot read the back surface: ") + SDL_GetError());
  }
  const auto* in = static_cast<const std::uint8_t*>(surface_->pixels);
  auto* out = static_cast<std::uint8_t*>(fresh->pixels);
  const auto rowBytes = static_cast<std::size_t>(surface_->w) * format.BytesPerPixel;
  for (int row = 0; row < surface_->h; ++row) {
    std::memcpy(out, in, rowBytes);
    in += surface_->pitch;
    out += fresh->pitch;
  }
  SDL_UnlockSurface(surface_);
  SDL_SetClipRect(fresh, &surface_->clip_rect);
  surface_ = fresh;
  owned_ = true;
}

TDXDraw::TDXDraw(TForm& owner) : TControl(owner), Faults(faultsOfNewSurfaces_) {}

TDXDraw::~TDXDraw() {
  for (TDXDrawLink* link : links_) link->linkedTo_ = nullptr;
}

void TDXDraw::AddLink(TDXDrawLink* link) {
  if (link->linkedTo_) link->linkedTo_->RemoveLink(link);
  link->linkedTo_ = this;
  links_.push_back(link);
}

void TDXDraw::RemoveLink(TDXDrawLink* link) {
  std::erase(links_, link);
  if (link->linkedTo_ == this) link->linkedTo_ = nullptr;
}

TDXDrawLink::~TDXDrawLink() {
  if (linkedTo_) linkedTo_->RemoveLink(this);
}

void TDXDraw::Initialize() {
  initialized_ = false;
  if (Faults.InitializeFails) throw EPlatformError("The drawing surface could not be initialized");
  const int width = AutoSize ? Width() : SurfaceWidth;
  const int height = AutoSize ? Height() : SurfaceHeight;
  RecreateSurface(width, height);
  SurfaceWidth = width;
  SurfaceHeight = height;
  SetUpLinks();
  lost_ = false;
  initialized_ = true;
  if (OnInitialize) OnInitialize(this);
}

void TDXDraw::SetUpLinks() {
  for (TDXDrawLink* link : links_) link->SurfaceInitialized(*this);
}

bool TDXDraw::Restore() {
  if (Faults.RestoreFails) return false;
  try {
    RecreateSurface(AutoSize ? Width() : SurfaceWidth, AutoSize ? Height() : SurfaceHeight);
    SetUpLinks();
  } catch (const EPlatformError&) {
    return false;
  }
  lost_ = false;
  return true;
}

bool TDXDraw::CanDraw() {
  if (!initialized_) return false;
  if (lost_ && !Restore()) return false;
  return !Parent().Minimized() && surface_.Width() > 0 && surface_.Height() > 0;
}

void TDXDraw::Resized() {
  if (!initialized_ || !AutoSize) return;
  SurfaceWidth = Width();
  SurfaceHeight = Height();
  try {
    RecreateSurface(SurfaceWidth, SurfaceHeight);
  } catch (const EPlatformError&) {
    lost_ = true;
  }
}

bool TDXDraw::CanAdopt(const SDL_Surface* window, int width, int height) {
  return window && window->w == width && window->h == height &&
         window->format->format == SDL_PIXELFORMAT_XRGB8888 && !SDL_MUSTLOCK(window);
}

void TDXDraw::RecreateSurface(int width, int height) {
  const long long before = static_cast<long long>(surface_.Width()) * surface_.Height();
  ReplaceSurface(width, height);
  if (static_cast<long long>(width) * height < before) GiveBackFreedMemory();
}

void TDXDraw::ReplaceSurface(int width, int height) {
  shownFrame_.Forget();
  SDL_Window* window = Parent().Window();
  if (AutoSize && width > 0 && height > 0) {
    int across = 0, down = 0;
    SDL_GetWindowSizeInPixels(window, &across, &down);
    if (across == width && down == height) {
      // Asking for the window's surface may free the one it had: let go of that first.
      if (surface_.Adopted()) surface_.Adopt(nullptr, false);
      SDL_Surface* target = SDL_GetWindowSurface(window);
      if (CanAdopt(target, width, height)) {
        surface_.Adopt(target, true);
        return;
      }
    }
  }
  surface_.Recreate(width, height);
}

void TDXDraw::Flip() {
  if (!CanDraw()) return;
  SDL_Window* window = Parent().Window();
  if (kShowOnlyChangedFrames) {
    int across = 0, down = 0;
    SDL_GetWindowSizeInPixels(window, &across, &down);
    if (!shownFrame_.Record(*surface_.Handle(), across, down)) return;
  }
  if (surface_.Adopted()) {
    surface_.WriteDeferredFill();
    if (SDL_UpdateWindowSurface(window) == 0) return;
    // The window dropped its surface, resized before we heard of it: the frame moves to a
    // surface of its own, which the window surface is then fetched again and shown from.
    try {
      surface_.KeepOwnCopy();
    } catch (const EPlatformError&) {
      lost_ = true;
      return;
    }
  }
  SDL_Surface* target = SDL_GetWindowSurface(window);
  if (!target) {
    lost_ = true;
    return;
  }
  SDL_Surface* back = surface_.Handle();
  SDL_Rect place{(target->w - back->w) / 2, (target->h - back->h) / 2, back->w, back->h};
  if (!Center) place.x = place.y = 0;
  // The usual case, a window exactly the back surface's size and format, is one copy.
  const bool sameShape = place.x == 0 && place.y == 0 && target->w == back->w &&
                         target->h == back->h && target->pitch == back->pitch &&
                         target->format->format == back->format->format &&
                         SDL_RectEquals(&target->clip_rect, &back->clip_rect) &&
                         target->clip_rect.w == back->w && target->clip_rect.h == back->h;
  const bool plainCopy = sameShape && !SDL_MUSTLOCK(target) && !SDL_MUSTLOCK(back);
  if (plainCopy) {
    std::memcpy(target->pixels, back->pixels,
                static_cast<std::size_t>(back->pitch) * static_cast<std::size_t>(back->h));
  } else {
    SDL_BlitSurface(back, nullptr, target, &place);
  }
  SDL_UpdateWindowSurface(window);
  // The window now holds the same pixels: the next frames are drawn on it and need no copy.
  if (plainCopy && AutoSize && CanAdopt(target, back->w, back->h)) surface_.Adopt(target, false);
}

void TDXDraw::Repaint() {
  shownFrame_.Forget();
  Flip();
}

}  // namespace platform

#include "dx_draw.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>

#include "form.h"

namespace platform {

TDirectDrawSurface::~TDirectDrawSurface() { SDL_FreeSurface(surface_); }

int TDirectDrawSurface::Width() const { return surface_ ? surface_->w : 0; }

int TDirectDrawSurface::Height() const { return surface_ ? surface_->h : 0; }

void TDirectDrawSurface::Fill(std::uint32_t color) {
  if (surface_) steps_.Fill(color);
}

SDL_Surface* TDirectDrawSurface::Picture() const {
  if (surface_ && steps_.DrawOn(*surface_)) ++pictureNumber_;
  return surface_;
}

SDL_Surface* TDirectDrawSurface::Handle() {
  Picture();
  steps_.Forget();
  ++pictureNumber_;
  return surface_;
}

std::uint32_t TDirectDrawSurface::Pixel(int x, int y) const {
  const SDL_Surface* picture = Picture();
  if (!picture || x < 0 || y < 0 || x >= picture->w || y >= picture->h) return 0;
  const auto* row = static_cast<const std::uint8_t*>(picture->pixels) +
                    static_cast<std::ptrdiff_t>(y) * picture->pitch;
  return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
}

void TDirectDrawSurface::SaveToBmp(const std::string& path) const {
  SDL_Surface* picture = Picture();
  if (!picture || SDL_SaveBMP(picture, path.c_str()) != 0) {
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
  if (!fresh) {
    throw EPlatformError(std::string("cannot create the back surface: ") + SDL_GetError());
  }
  SDL_FreeSurface(surface_);
  surface_ = fresh;
  steps_.Forget();
  ++pictureNumber_;
}

TDXDraw::TDXDraw(TForm& owner) : parent_(owner) { parent_.Adopt(this); }

TDXDraw::~TDXDraw() {
  parent_.Release(this);
  for (SurfaceLink* link : links_) link->linkedTo_ = nullptr;
}

int TDXDraw::Width() const { return parent_.ClientWidth(); }

int TDXDraw::Height() const { return parent_.ClientHeight(); }

void TDXDraw::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TDXDraw::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TDXDraw::AddLink(SurfaceLink* link) {
  if (link->linkedTo_) link->linkedTo_->RemoveLink(link);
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
  initialized_ = false;
  RecreateSurface();
  SetUpLinks();
  lost_ = false;
  initialized_ = true;
  if (OnInitialize) OnInitialize(this);
}

void TDXDraw::SetUpLinks() {
  for (SurfaceLink* link : links_) link->SurfaceInitialized(*this);
}

bool TDXDraw::Restore() {
  try {
    RecreateSurface();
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
  if (!initialized_) return;
  try {
    RecreateSurface();
  } catch (const EPlatformError&) {
    lost_ = true;
  }
}

void TDXDraw::RecreateSurface() {
  surface_.Recreate(Width(), Height());
  shown_ = Shown{};
}

void TDXDraw::Flip() {
  if (!CanDraw()) return;
  SDL_Window* window = Parent().Window();
  SDL_Surface* target = SDL_GetWindowSurface(window);
  if (!target) {
    lost_ = true;
    return;
  }
  SDL_Surface* back = surface_.Picture();
  const Shown now{surface_.PictureNumber(), target, target->w, target->h};
  if (now == shown_) return;
  shown_ = now;
  SDL_Rect place{(target->w - back->w) / 2, (target->h - back->h) / 2, back->w, back->h};
  SDL_BlitSurface(back, nullptr, target, &place);
  SDL_UpdateWindowSurface(window);
}

void TDXDraw::Repaint() {
  shown_ = Shown{};
  Flip();
}

}  // namespace platform

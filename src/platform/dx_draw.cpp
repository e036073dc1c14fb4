#include "dx_draw.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "form.h"

namespace platform {

TDirectDrawSurface::~TDirectDrawSurface() { SDL_FreeSurface(surface_); }

int TDirectDrawSurface::Width() const { return surface_ ? surface_->w : 0; }

int TDirectDrawSurface::Height() const { return surface_ ? surface_->h : 0; }

// A fill of equal bytes, as the game's black, is a memset per row: SDL_FillRect's stores bypass
// the cache, and the tiles drawn next over nearly every pixel would fetch each line back.
void TDirectDrawSurface::Fill(std::uint32_t color) {
  if (!surface_) return;
  const SDL_Rect& clip = surface_->clip_rect;
  if ((color & 0xFF) * 0x01010101u != color) {
    SDL_FillRect(surface_, nullptr, color);
    return;
  }
  auto* row = static_cast<std::uint8_t*>(surface_->pixels) + clip.y * surface_->pitch + clip.x * 4;
  for (int y = 0; y < clip.h; ++y, row += surface_->pitch) {
    std::memset(row, static_cast<int>(color & 0xFF), static_cast<std::size_t>(clip.w) * 4);
  }
}

std::uint32_t TDirectDrawSurface::Pixel(int x, int y) const {
  if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return 0;
  const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) +
                    static_cast<std::ptrdiff_t>(y) * surface_->pitch;
  return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
}

void TDirectDrawSurface::SaveToBmp(const std::string& path) const {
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
  SDL_FreeSurface(surface_);
  surface_ = fresh;
}

TDXDraw::TDXDraw(TForm& owner) : TControl(owner) {}

TDXDraw::~TDXDraw() {
  for (SurfaceLink* link : links_) link->linkedTo_ = nullptr;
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
  shownFrame_.Forget();
}

void TDXDraw::Flip() {
  if (!CanDraw()) return;
  SDL_Window* window = Parent().Window();
  SDL_Surface* target = SDL_GetWindowSurface(window);
  if (!target) {
    lost_ = true;
    return;
  }
  SDL_Surface* back = surface_.Handle();
  SDL_Rect place{(target->w - back->w) / 2, (target->h - back->h) / 2, back->w, back->h};
  if (!shownFrame_.Record(*back, *target, place)) return;
  SDL_BlitSurface(back, nullptr, target, &place);
  SDL_UpdateWindowSurface(window);
}

void TDXDraw::Repaint() {
  shownFrame_.Forget();
  Flip();
}

}  // namespace platform

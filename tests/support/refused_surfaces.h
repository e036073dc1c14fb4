#pragma once

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstddef>

#include "platform/form.h"

namespace kelmoran_test {

// Surface faults come from SDL's own allocator: while refusal is on, every SDL allocation as
// large as a window's back surface fails, as on a machine out of memory, while the pictures and
// the small allocations around them still succeed. The game's build carries no switch for it.
namespace refused_surfaces_detail {

constexpr std::size_t SmallestRefused = 256 * 1024;
inline std::atomic<bool> refusing{false};
inline SDL_malloc_func original_malloc = nullptr;
inline SDL_calloc_func original_calloc = nullptr;
inline SDL_realloc_func original_realloc = nullptr;
inline SDL_free_func original_free = nullptr;

inline bool Refused(std::size_t bytes) { return refusing && bytes >= SmallestRefused; }

inline void* Malloc(std::size_t bytes) {
  return Refused(bytes) ? nullptr : original_malloc(bytes);
}
inline void* Calloc(std::size_t count, std::size_t bytes) {
  return Refused(count * bytes) ? nullptr : original_calloc(count, bytes);
}
inline void* Realloc(void* memory, std::size_t bytes) {
  return Refused(bytes) ? nullptr : original_realloc(memory, bytes);
}

// Installed once and kept: every block, whenever allocated, goes back to the allocator it
// came from.
inline void Install() {
  if (original_malloc) return;
  SDL_GetMemoryFunctions(&original_malloc, &original_calloc, &original_realloc, &original_free);
  SDL_SetMemoryFunctions(Malloc, Calloc, Realloc, original_free);
}

}  // namespace refused_surfaces_detail

inline void RefuseBackSurfaces(bool refuse) {
  refused_surfaces_detail::Install();
  refused_surfaces_detail::refusing = refuse;
}

// The surfaces taken away as a resize that cannot get a back surface leaves them, the form's
// size unchanged: the next CanDraw restores them, unless back surfaces are refused then too.
inline void LoseSurfaces(platform::TForm& form) {
  const bool wasRefusing = refused_surfaces_detail::refusing;
  RefuseBackSurfaces(true);
  const int width = form.ClientWidth(), height = form.ClientHeight();
  form.ResizeClient(std::max(width, 1024) + 1, std::max(height, 1024));
  form.ResizeClient(width, height);
  RefuseBackSurfaces(wasRefusing);
}

// Refuses back surfaces for as long as it lives, however its scope is left.
class RefusedBackSurfaces {
 public:
  RefusedBackSurfaces() { RefuseBackSurfaces(true); }
  ~RefusedBackSurfaces() { RefuseBackSurfaces(false); }
  RefusedBackSurfaces(const RefusedBackSurfaces&) = delete;
  RefusedBackSurfaces& operator=(const RefusedBackSurfaces&) = delete;
};

}  // namespace kelmoran_test

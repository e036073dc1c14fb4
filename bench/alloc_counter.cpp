/*
 * Replaces the process's C allocation functions and C++ new and delete with versions that count
 * each allocation request and hand it to glibc. SDL can be given a third set of such functions,
 * which has its own counter. The wrappers call the __libc_ names directly rather than malloc, so
 * one request raises one counter and the three can be added without counting anything twice.
 * Blocks from all three routes come from the same glibc heap, and frees are not counted.
 */
#include "alloc_counter.h"

#include <SDL.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

// glibc's allocator under its own names, so the counting functions below can hand on to it.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* pointer);
}

namespace {

// Constant-initialized, so they are zero before any constructor runs, and allocations made ahead
// of main stay in the totals.
std::atomic<std::uint64_t> cCount{0};
std::atomic<std::uint64_t> newCount{0};
std::atomic<std::uint64_t> sdlCount{0};

// Relaxed order is enough: no increment is lost between threads, and no other data is published
// through the counters.
void Count(std::atomic<std::uint64_t>& counter) { counter.fetch_add(1, std::memory_order_relaxed); }

void* SdlMalloc(std::size_t size) {
  Count(sdlCount);
  return __libc_malloc(size);
}
void* SdlCalloc(std::size_t count, std::size_t size) {
  Count(sdlCount);
  return __libc_calloc(count, size);
}
void* SdlRealloc(void* pointer, std::size_t size) {
  Count(sdlCount);
  return __libc_realloc(pointer, size);
}
void SdlFree(void* pointer) { __libc_free(pointer); }

void* NewBlock(std::size_t size, std::size_t alignment) {
  Count(newCount);
  // new must give a non-null pointer even for zero bytes, so null below can only mean failure.
  if (size == 0) size = 1;
  // Plain new passes 0 and takes malloc, whose blocks already suit max_align_t; where that is 16,
  // an alignment of 64 goes to memalign.
  void* block = alignment > alignof(std::max_align_t) ? __libc_memalign(alignment, size)
                                                       : __libc_malloc(size);
  if (!block) throw std::bad_alloc();
  return block;
}

}  // namespace

namespace alloc_counter {

std::uint64_t CAllocations() { return cCount.load(std::memory_order_relaxed); }
std::uint64_t NewAllocations() { return newCount.load(std::memory_order_relaxed); }
std::uint64_t SdlAllocations() { return sdlCount.load(std::memory_order_relaxed); }

void InstallSdlCounters() { SDL_SetMemoryFunctions(SdlMalloc, SdlCalloc, SdlRealloc, SdlFree); }

}  // namespace alloc_counter

extern "C" {

void* malloc(std::size_t size) {
  Count(cCount);
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
  Count(cCount);
  return __libc_calloc(count, size);
}
void* realloc(void* pointer, std::size_t size) {
  Count(cCount);
  return __libc_realloc(pointer, size);
}
void free(void* pointer) { __libc_free(pointer); }
void* memalign(std::size_t alignment, std::size_t size) {
  Count(cCount);
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
  Count(cCount);
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  Count(cCount);
  void* block = __libc_memalign(alignment, size);
  // Failure comes back as the result, and *out keeps its old value.
  if (!block) return ENOMEM;
  *out = block;
  return 0;
}

}  // extern "C"

void* operator new(std::size_t size) { return NewBlock(size, 0); }
void* operator new[](std::size_t size) { return NewBlock(size, 0); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  return NewBlock(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return NewBlock(size, static_cast<std::size_t>(alignment));
}
// The catch turns NewBlock's bad_alloc into null; an exception leaving a noexcept function would
// end the program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return NewBlock(size, 0);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return NewBlock(size, 0);
  } catch (...) {
    return nullptr;
  }
}
// The same call serves every form of delete: glibc finds the size from the block itself, memalign
// blocks included, so the size and alignment arguments go unused.
void operator delete(void* pointer) noexcept { __libc_free(pointer); }
void operator delete[](void* pointer) noexcept { __libc_free(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { __libc_free(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { __libc_free(pointer); }
void operator delete(void* pointer, std::align_val_t) noexcept { __libc_free(pointer); }
void operator delete[](void* pointer, std::align_val_t) noexcept { __libc_free(pointer); }
void operator delete(void* pointer, std::size_t, std::align_val_t) noexcept { __libc_free(pointer); }
void operator delete[](void* pointer, std::size_t, std::align_val_t) noexcept { __libc_free(pointer); }

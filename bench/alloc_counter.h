#pragma once

#include <cstdint>

// Every heap allocation the process makes, counted where it is made: the C allocator (which
// SDL, FreeType and HarfBuzz use), C++ operator new, and SDL's own memory functions.
namespace alloc_counter {

std::uint64_t CAllocations();
std::uint64_t NewAllocations();
std::uint64_t SdlAllocations();
// Whichever of the three an allocation went through, once.
inline std::uint64_t All() { return CAllocations() + NewAllocations() + SdlAllocations(); }

// Routes SDL's allocations through counting functions; must run before SDL starts.
void InstallSdlCounters();

}  // namespace alloc_counter

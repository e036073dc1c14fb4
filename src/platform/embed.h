/*
 * Builds a file's bytes into the program through inline assembly and hands them out as a span,
 * with the section directive chosen per object format.
 */
#pragma once

#include <cstddef>
#include <span>

// KELMORAN_EMBED(name, path) assembles the file into read-only data and defines name_span()
// over its bytes. The object formats differ only in the section; every format knows .text.
#if defined(_WIN32)
#define KELMORAN_EMBED_SECTION(name) ".rdata,\"dr\""
#elif defined(__wasm__)
#define KELMORAN_EMBED_SECTION(name) ".rodata." #name ",\"\",@"
#else
#define KELMORAN_EMBED_SECTION(name) ".rodata"
#endif

// The labels stand on either side of the bytes, so their difference is the length, and an empty
// file gives an empty span. The path must be a string literal, since it is joined to its
// neighbours. Both labels and name_span() are visible to the whole program, so use each name in
// one source file only.
#define KELMORAN_EMBED(name, path)                                               \
  extern "C" const std::byte name##_begin[];                                     \
  extern "C" const std::byte name##_end[];                                       \
  __asm__(".section " KELMORAN_EMBED_SECTION(name) "\n"                          \
          ".balign 16\n"                                                         \
          ".global " #name "_begin\n"                                            \
          #name "_begin:\n"                                                      \
          ".incbin \"" path "\"\n"                                               \
          ".global " #name "_end\n"                                              \
          #name "_end:\n"                                                        \
          ".text\n");                                                            \
  std::span<const std::byte> name##_span() {                                     \
    return {name##_begin, static_cast<std::size_t>(name##_end - name##_begin)};  \
  }

#pragma once

#include <cstddef>
#include <span>

// KELMORAN_EMBED(name, path) assembles the file at path into read-only data and defines
// name_span() over its bytes, so the program reads no file at run time. The object formats
// differ only in the section the bytes go to and in how a C name is spelled to the assembler;
// afterwards the assembler is put back in .text, which every format knows.
#if defined(__APPLE__)
#define KELMORAN_EMBED_SECTION(name) ".const_data"
#define KELMORAN_EMBED_SYMBOL(name) "_" #name
#elif defined(_WIN32)
#define KELMORAN_EMBED_SECTION(name) ".rdata,\"dr\""
#define KELMORAN_EMBED_SYMBOL(name) #name
#elif defined(__wasm__)
#define KELMORAN_EMBED_SECTION(name) ".rodata." #name ",\"\",@"
#define KELMORAN_EMBED_SYMBOL(name) #name
#else
#define KELMORAN_EMBED_SECTION(name) ".rodata"
#define KELMORAN_EMBED_SYMBOL(name) #name
#endif

#define KELMORAN_EMBED(name, path)                                                  \
  extern "C" const std::byte name##_begin[];                                       \
  extern "C" const std::byte name##_end[];                                         \
  __asm__(".section " KELMORAN_EMBED_SECTION(name) "\n"                            \
          ".balign 16\n"                                                           \
          ".global " KELMORAN_EMBED_SYMBOL(name##_begin) "\n"                      \
          KELMORAN_EMBED_SYMBOL(name##_begin) ":\n"                                \
          ".incbin \"" path "\"\n"                                                 \
          ".global " KELMORAN_EMBED_SYMBOL(name##_end) "\n"                        \
          KELMORAN_EMBED_SYMBOL(name##_end) ":\n"                                  \
          ".text\n");                                                              \
  std::span<const std::byte> name##_span() {                                       \
    return {name##_begin, static_cast<std::size_t>(name##_end - name##_begin)};     \
  }

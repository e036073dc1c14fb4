#pragma once

#include <cstddef>
#include <span>

// KELMORAN_EMBED(name, path) assembles the file at path into read-only data and defines
// name_span() returning its bytes, so the program reads no file at run time.
//
// Each object format spells the section, the symbol names and the way back differently:
//   format      section directive                  symbol    back to code
//   Mach-O      .section .const_data               _name     .previous
//   COFF        .section .rdata,"dr"               name      .previous
//   WebAssembly .section .rodata.name,"",@         name      .text
//   ELF         .section .rodata                   name      .previous
// WebAssembly wants one named data section per blob and knows no .previous.
#if defined(__APPLE__)
#define KELMORAN_EMBED_SECTION(name) ".section .const_data"
#define KELMORAN_EMBED_SYMBOL(name) "_" #name
#define KELMORAN_EMBED_BACK ".previous"
#elif defined(_WIN32)
#define KELMORAN_EMBED_SECTION(name) ".section .rdata,\"dr\""
#define KELMORAN_EMBED_SYMBOL(name) #name
#define KELMORAN_EMBED_BACK ".previous"
#elif defined(__wasm__)
#define KELMORAN_EMBED_SECTION(name) ".section .rodata." #name ",\"\",@"
#define KELMORAN_EMBED_SYMBOL(name) #name
#define KELMORAN_EMBED_BACK ".text"
#else
#define KELMORAN_EMBED_SECTION(name) ".section .rodata"
#define KELMORAN_EMBED_SYMBOL(name) #name
#define KELMORAN_EMBED_BACK ".previous"
#endif

#define KELMORAN_EMBED(name, path)                                                    \
  extern "C" const std::byte name##_begin[];                                         \
  extern "C" const std::byte name##_end[];                                           \
  __asm__(KELMORAN_EMBED_SECTION(name) "\n"                                          \
          ".balign 16\n"                                                             \
          ".global " KELMORAN_EMBED_SYMBOL(name##_begin) "\n"                        \
          KELMORAN_EMBED_SYMBOL(name##_begin) ":\n"                                  \
          ".incbin \"" path "\"\n"                                                   \
          ".global " KELMORAN_EMBED_SYMBOL(name##_end) "\n"                          \
          KELMORAN_EMBED_SYMBOL(name##_end) ":\n"                                    \
          KELMORAN_EMBED_BACK "\n");                                                 \
  std::span<const std::byte> name##_span() {                                         \
    return {name##_begin, static_cast<std::size_t>(name##_end - name##_begin)};      \
  }

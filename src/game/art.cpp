#include "art.h"

// The files are assembled straight into read-only data, so the program reads no file at run
// time. KELMORAN_ART_DIR and KELMORAN_ICON_FILE come from the build.
#if defined(__APPLE__)
#define KELMORAN_SECTION ".const_data"
#define KELMORAN_SYMBOL(name) "_" #name
#elif defined(_WIN32)
#define KELMORAN_SECTION ".rdata,\"dr\""
#define KELMORAN_SYMBOL(name) #name
#else
#define KELMORAN_SECTION ".rodata"
#define KELMORAN_SYMBOL(name) #name
#endif

#define KELMORAN_EMBED(name, path)                                          \
  extern "C" const std::byte name##_begin[];                               \
  extern "C" const std::byte name##_end[];                                 \
  __asm__(".section " KELMORAN_SECTION "\n"                                \
          ".balign 16\n"                                                   \
          ".global " KELMORAN_SYMBOL(name##_begin) "\n" KELMORAN_SYMBOL(   \
              name##_begin) ":\n"                                          \
          ".incbin \"" path "\"\n"                                         \
          ".global " KELMORAN_SYMBOL(name##_end) "\n" KELMORAN_SYMBOL(     \
              name##_end) ":\n"                                            \
          ".previous\n");                                                  \
  std::span<const std::byte> name##_span() {                               \
    return {name##_begin, static_cast<std::size_t>(name##_end - name##_begin)}; \
  }

namespace {
KELMORAN_EMBED(kelmoran_grama, KELMORAN_ART_DIR "/grama.bmp")
KELMORAN_EMBED(kelmoran_deserto, KELMORAN_ART_DIR "/deserto.bmp")
KELMORAN_EMBED(kelmoran_heroi, KELMORAN_ART_DIR "/Heroi.bmp")
KELMORAN_EMBED(kelmoran_npc, KELMORAN_ART_DIR "/Npc.bmp")
KELMORAN_EMBED(kelmoran_tree, KELMORAN_ART_DIR "/121.bmp")
KELMORAN_EMBED(kelmoran_window_icon, KELMORAN_ICON_FILE)
}  // namespace

namespace art {

std::span<const std::byte> GramaBmp() { return kelmoran_grama_span(); }
std::span<const std::byte> DesertoBmp() { return kelmoran_deserto_span(); }
std::span<const std::byte> HeroiBmp() { return kelmoran_heroi_span(); }
std::span<const std::byte> NpcBmp() { return kelmoran_npc_span(); }
std::span<const std::byte> TreeBmp() { return kelmoran_tree_span(); }
std::span<const platform::TBitmapFace> OverlayFaces() { return {&OverlayFaceBold10, 1}; }
std::span<const std::byte> WindowIconBmp() { return kelmoran_window_icon_span(); }

}  // namespace art

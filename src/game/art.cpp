/*
 * Hands out the game's pictures, overlay font and window icon as spans over data linked into the
 * program, so callers open no files at run time.
 */
#include "art.h"

#include "platform/embed.h"

// KELMORAN_ART_DIR and KELMORAN_ICON_FILE come from the build.
namespace {
// The path is joined from adjacent literals, so KELMORAN_ART_DIR must expand to a quoted string;
// the first argument names the _span() function used below.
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
// A span of length one over the single face object, not a copy.
std::span<const platform::TBitmapFace> OverlayFaces() { return {&OverlayFaceBold10, 1}; }
std::span<const std::byte> WindowIconBmp() { return kelmoran_window_icon_span(); }

}  // namespace art

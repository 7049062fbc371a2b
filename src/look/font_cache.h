#pragma once
// The baked font atlas kept in a file between runs, so that a start with the
// same faces, sizes, scale and program skips baking: the glyph bitmap and each
// font's glyph table, stored as they are in memory. The file is a cache: one
// that is missing, damaged or made for other inputs is ignored and made again.

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/font_files.h"

namespace ov {

// The atlas's fonts in order, its alpha texture and what drawing needs of it,
// after the display scale it was baked for, the face files it was baked from
// and `key`. Needs a built atlas whose texture data is still there.
std::string atlas_to_bytes(const ImFontAtlas& atlas, std::uint64_t key, float scale, const platform::FontFiles& faces);

// What `bytes` say their atlas was baked for and from, when they look like one.
struct AtlasHead {
    float scale = 0;
    platform::FontFiles faces;
};
std::optional<AtlasHead> atlas_head(std::string_view bytes);

// Fills the empty `atlas` from `bytes` when they hold an atlas made for `key`
// with `fonts` fonts whose glyphs lie in `ranges` (pairs, 0-terminated, as ImGui
// takes them) and whose every value is one a baked atlas can have; otherwise false,
// and the atlas is left empty. The fonts' lookup tables are left to be built
// on first use (ui::font builds them).
bool atlas_from_bytes(std::string_view bytes, std::uint64_t key, std::size_t fonts, const ImWchar* ranges,
                      ImFontAtlas& atlas);

}  // namespace ov

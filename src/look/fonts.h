#pragma once
// The launcher's font faces, baked into ImGui's atlas at every size it draws.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/font_files.h"
#include "ui/text.h"

namespace ov {

// Sizes in points baked per family; other sizes draw from the next larger one.
std::span<const float> baked_sizes(ui::Family family);
// The code points every font is baked with: pairs, 0-terminated, as ImGui takes them.
const ImWchar* baked_ranges();

// The proportional, "bold" and monospace families, each backed by a symbol face
// for arrows, quotes and the like. Missing faces are left out (ImGui's own face
// stands in when a family has none). Faces are baked at `scale` pixels per point
// and draw at their size in points: ui::font() and the text metrics read the same
// at every scale, only the glyph bitmaps grow.
// With a cache file, an atlas baked before from the same faces at the same scale
// is read from it instead of baking, and a new bake is saved there when `write`.
struct FontCache {
    std::filesystem::path path;
    bool write = true;
};

struct FontFaces {
    std::optional<std::string> regular, bold, mono, symbols;
};
struct AtlasDelete {
    void operator()(ImFontAtlas* atlas) const;
};
// What start-up reads before its window exists: which face files there are, the
// atlas the cache holds for them with the scale it was baked for, and the faces'
// bytes only when there is no such atlas.
struct ReadFonts {
    platform::FontFiles files;
    std::uint64_t faces_id = 0;
    std::optional<FontFaces> faces;
    std::unique_ptr<ImFontAtlas, AtlasDelete> atlas;
    float scale = 0;
    bool unconfirmed = false;  // the faces are the ones the cache names; the system was not asked
};
// Reads the files for the faces the system names. Runs on any thread, but only
// while no ImGui context exists: the toolkit's allocator counts into the current
// context.
ReadFonts read_fonts(const std::optional<FontCache>& cache);
// The same, but takes the cached atlas without asking the system while the face
// files it was baked from are unchanged (`unconfirmed`): for a start, which asks
// `faces_changed` once its window shows.
ReadFonts read_cached_fonts(const std::optional<FontCache>& cache);
// Whether the system now names other faces, or other versions of them, than
// those `faces` (a ReadFonts::faces_id) stands for.
bool faces_changed(std::uint64_t faces);

// Gives the attached ui::Context and ImGui's context the fonts at `scale`: the
// atlas `read` holds when it was made for that scale, else a new bake. Call
// before the first frame. Never fails.
void install_fonts(ReadFonts read, float scale, const std::optional<FontCache>& cache);
// Reads and installs in one step.
void install_fonts(float scale, const std::optional<FontCache>& cache = std::nullopt);
// At the display's scale: ImGui's io.DisplayFramebufferScale, which the window
// shell sets before the app is made.
void install_fonts(ReadFonts read, const std::optional<FontCache>& cache);

inline ui::FontId proportional_font(float size) { return ui::font(ui::Family::Proportional, size); }
inline ui::FontId mono_font(float size) { return ui::font(ui::Family::Monospace, size); }
inline ui::FontId bold_font(float size) { return ui::font(ui::Family::Bold, size); }

}  // namespace ov

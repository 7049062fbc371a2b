#pragma once
// The launcher's font faces, baked into ImGui's atlas at every size it draws.

#include <filesystem>
#include <optional>
#include <span>

#include "ui/text.h"

namespace ov {

// Sizes in points baked per family; other sizes draw from the next larger one.
std::span<const float> baked_sizes(ui::Family family);
// The code points every font is baked with: pairs, 0-terminated, as ImGui takes them.
const ImWchar* baked_ranges();

// Finds the system faces and bakes the proportional, "bold" and monospace
// families, each backed by a symbol face for arrows, quotes and the like.
// Missing faces are left out (ImGui's own face stands in when a family has none).
// Faces are baked at `scale` pixels per point and draw at their size in points:
// ui::font() and the text metrics read the same at every scale, only the glyph
// bitmaps grow. Call once, before the first frame, with the ui::Context
// attached. Never fails.
// With a cache file, an atlas baked before from the same faces at the same scale
// is read from it instead of baking, and a new bake is saved there when `write`.
struct FontCache {
    std::filesystem::path path;
    bool write = true;
};
void install_fonts(float scale, const std::optional<FontCache>& cache = std::nullopt);
// At the display's scale: ImGui's io.DisplayFramebufferScale, which the window
// shell sets before the app is made.
void install_fonts(const std::optional<FontCache>& cache = std::nullopt);

inline ui::FontId proportional_font(float size) { return ui::font(ui::Family::Proportional, size); }
inline ui::FontId mono_font(float size) { return ui::font(ui::Family::Monospace, size); }
inline ui::FontId bold_font(float size) { return ui::font(ui::Family::Bold, size); }

}  // namespace ov

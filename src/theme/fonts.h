#pragma once
// The launcher's font faces, baked into ImGui's atlas at every size it draws.

#include <span>

#include "ui/text.h"

namespace ov {

// Sizes in points baked per family; other sizes draw from the next larger one.
std::span<const float> baked_sizes(ui::Family family);

// Finds the system faces and bakes the proportional, "bold" and monospace
// families, each backed by a symbol face for arrows, quotes and the like.
// Missing faces are left out (ImGui's own face stands in when a family has none).
// Call once, before the first frame, with the ui::Context attached. Never fails.
void install_fonts();

inline ui::FontId proportional_font(float size) { return ui::font(ui::Family::Proportional, size); }
inline ui::FontId mono_font(float size) { return ui::font(ui::Family::Monospace, size); }
inline ui::FontId bold_font(float size) { return ui::font(ui::Family::Bold, size); }

}  // namespace ov

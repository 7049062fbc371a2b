#pragma once
// Pushing a palette into ImGui's style.

#include <optional>

#include "store/settings.h"
#include "theme/palette.h"

namespace ov {

// Replaces ImGui's colours and shapes with the palette's flat, square look,
// starting from ImGui's stock light or dark style.
void apply_palette(const Palette& palette);

// The per-frame palette step: when choose_palette() picks a palette, stores it
// in `palette`, applies it and records its variant in `applied_dark`.
// Returns whether it applied one.
bool update_palette(Theme theme, std::optional<bool> system_dark, Palette& palette,
                    std::optional<bool>& applied_dark);

}  // namespace ov

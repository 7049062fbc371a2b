#pragma once
// Pushing a palette into ImGui's style.

#include <optional>

#include "base/palette.h"
#include "store/settings.h"

namespace ov {

// The palette to push this frame, or nothing when `applied_dark` (the variant
// pushed last; absent before the first) already matches the choice. "System"
// follows the desktop's preference and is light when there is none.
constexpr std::optional<Palette> choose_palette(Theme theme, std::optional<bool> system_dark,
                                                std::optional<bool> applied_dark) {
    const bool dark = theme == Theme::Dark || (theme == Theme::System && system_dark.value_or(false));
    if (applied_dark == dark) return std::nullopt;
    return dark ? dark_palette() : light_palette();
}

// Replaces ImGui's colours and shapes with the palette's flat, square look,
// starting from ImGui's stock light or dark style.
void apply_palette(const Palette& palette);

// The per-frame palette step: when choose_palette() picks a palette, stores it
// in `palette`, applies it and records its variant in `applied_dark`.
// Returns whether it applied one.
bool update_palette(Theme theme, std::optional<bool> system_dark, Palette& palette,
                    std::optional<bool>& applied_dark);

}  // namespace ov

#pragma once
// Pushing a palette into ImGui's style.

#include <optional>

#include "base/palette.h"
#include "store/settings.h"

namespace ov {

// The palette the settings and the system ask for. "System" follows the desktop's
// preference and is light when there is none; the system's high contrast applies to either.
constexpr Palette palette_for(Theme theme, std::optional<bool> system_dark, bool high_contrast) {
    const bool dark = theme == Theme::Dark || (theme == Theme::System && system_dark.value_or(false));
    if (high_contrast) return high_contrast_palette(dark);
    return dark ? dark_palette() : light_palette();
}

// The palette to push this frame, or nothing when `applied` (the one pushed last;
// absent before the first) already is the choice.
constexpr std::optional<Palette> choose_palette(Theme theme, std::optional<bool> system_dark, bool high_contrast,
                                                const std::optional<Palette>& applied) {
    const Palette chosen = palette_for(theme, system_dark, high_contrast);
    if (applied == chosen) return std::nullopt;
    return chosen;
}

// Replaces ImGui's colours and shapes with the palette's flat, square look,
// starting from ImGui's stock light or dark style.
void apply_palette(const Palette& palette);

// The per-frame palette step: when choose_palette() picks a palette, stores it
// in `palette`, applies it and records it in `applied`. Returns whether it applied one.
bool update_palette(Theme theme, std::optional<bool> system_dark, bool high_contrast, Palette& palette,
                    std::optional<Palette>& applied);

}  // namespace ov

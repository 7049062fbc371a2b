#pragma once
// Small pieces the views share.

#include "base/color.h"
#include "base/palette.h"
#include "catalog/catalog.h"

namespace ov {

// The app's brand colour, opaque.
inline Color brand_color(const AppEntry& app) { return rgba(app.color[0], app.color[1], app.color[2]); }

// The app's ink for the palette in use, opaque; in high contrast moved towards the text
// colour until it stands 7:1 on the surfaces it is drawn on.
inline Color app_ink(const AppEntry& app, const Palette& palette) {
    const Rgb& c = palette.dark ? app.ink_dark : app.ink_light;
    const Color ink = rgba(c[0], c[1], c[2]);
    if (!palette.high_contrast) return ink;
    const Color ground = contrast_ratio(palette.text, palette.bg) < contrast_ratio(palette.text, palette.bg_hover)
                             ? palette.bg
                             : palette.bg_hover;
    return legible_on(ink, ground, palette.text, 7.0);
}

}  // namespace ov

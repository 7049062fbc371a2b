#pragma once
// Small pieces the views share.

#include "catalog/catalog.h"
#include "theme/palette.h"
#include "ui/color.h"

namespace ov {

// The app's brand colour, opaque.
inline ui::Color brand_color(const AppEntry& app) { return ui::rgba(app.color[0], app.color[1], app.color[2]); }

// The app's ink for the palette in use, opaque.
inline ui::Color app_ink(const AppEntry& app, const Palette& palette) {
    const Rgb& c = palette.dark ? app.ink_dark : app.ink_light;
    return ui::rgba(c[0], c[1], c[2]);
}

}  // namespace ov

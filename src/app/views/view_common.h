#pragma once
// Small pieces the views share.

#include "base/color.h"
#include "base/palette.h"
#include "catalog/catalog.h"

namespace ov {

// The app's brand colour, opaque.
inline Color brand_color(const AppEntry& app) { return rgba(app.color[0], app.color[1], app.color[2]); }

// The app's ink for the palette in use, opaque.
inline Color app_ink(const AppEntry& app, const Palette& palette) {
    const Rgb& c = palette.dark ? app.ink_dark : app.ink_light;
    return rgba(c[0], c[1], c[2]);
}

}  // namespace ov

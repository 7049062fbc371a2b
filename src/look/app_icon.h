#pragma once
// The square icon tile of an app: a drawn glyph, an official picture or initials.

#include <imgui.h>

#include <string>
#include <string_view>

#include "base/color.h"
#include "ui/frame.h"

namespace ov {

// Paints the icon into `rect`; the tile scales with it.
void app_icon(ImDrawList* painter, const ui::Rect& rect, Color tile, std::string_view initials, std::string_view glyph);

// The icon as a PNG `size` pixels square, drawn away from the window: an official
// picture as it is, else the tile with its glyph or initials. Empty when it cannot be made.
std::string app_icon_png(Color tile, std::string_view initials, std::string_view glyph, int size);

// Glyphs are drawn on a 64-unit grid spanning the rectangle's width.
float glyph_unit(const ui::Rect& rect);
// Corner radius of the tile, its shadow and its picture's shadow: whole points.
float tile_rounding(const ui::Rect& rect);

}  // namespace ov

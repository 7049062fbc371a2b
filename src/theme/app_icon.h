#pragma once
// The square icon tile of an app: a drawn glyph, an official picture or initials.

#include <imgui.h>

#include <string_view>

#include "ui/color.h"
#include "ui/frame.h"

namespace ov {

// Paints the icon into `rect`; the tile scales with it.
void app_icon(ImDrawList* painter, const ui::Rect& rect, ui::Color tile, std::string_view initials,
              std::string_view glyph);

}  // namespace ov

#pragma once
// A picture of an app: the catalog carries only captions, so each picture is
// drawn as a stylised application window in the app's colour.

#include <imgui.h>

#include <cstddef>

#include "base/color.h"
#include "base/palette.h"
#include "ui/frame.h"

namespace ov {

// Paints the window into `rect`; `index` varies the content panel's motif and
// `highlighted` outlines it in `text` instead of `line`.
void draw_shot(ImDrawList* painter, const ui::Rect& rect, Color colour, std::size_t index, bool highlighted,
               const Palette& palette);

}  // namespace ov

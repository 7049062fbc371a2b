#pragma once
// What the notice bars under the title bar share (the catalog's error, the feed out
// of date): a faint surface with a stripe of colour down its left side and a line
// under it, and rows of text stacked at its left margin.

#include <imgui.h>

#include <initializer_list>

#include "base/palette.h"
#include "ui/frame.h"
#include "ui/text.h"

namespace ov {

inline constexpr float kNoticeMarginX = 20;
inline constexpr float kNoticeMarginY = 10;

// Draws the bar at the top of `area`, as tall as `rows` with their gaps (or
// `min_content`, when more) and its margins, and returns the bar.
ui::Rect draw_notice_bar(ImDrawList* painter, const ui::Rect& area, Color stripe,
                         std::initializer_list<const ui::TextLayout*> rows, float min_content, const Palette& palette);

}  // namespace ov

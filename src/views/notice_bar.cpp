/*
 * Measures the rows before painting, because the surface lies under the text and needs its full
 * height first, then returns the bar so the caller knows where it ends.
 */
#include "views/notice_bar.h"

#include <algorithm>

#include "ui/interact.h"

namespace ov {
namespace {

constexpr float kRowGap = 4;

}  // namespace

ui::Rect draw_notice_bar(ImDrawList* painter, const ui::Rect& area, Color stripe,
                         std::initializer_list<const ui::TextLayout*> rows, float min_content, const Palette& palette) {
    float content = 0;
    for (const ui::TextLayout* row : rows) {
        if (row != *rows.begin()) content += kRowGap;
        content += row->size.y;
    }
    // Two rows of 16 with a minimum of 20 give 16 + 4 + 16 = 36, and 56 with the margins.
    const float height = std::max(content, min_content) + 2 * kNoticeMarginY;
    // In a short area the bar stops at the area's bottom edge.
    const ui::Rect bar{area.left, area.top, area.right, std::min(area.top + height, area.bottom)};
    painter->AddRectFilled(ui::min(bar), ui::max(bar), palette.bg_faint);
    painter->AddRectFilled({bar.left, bar.top}, {bar.left + 3, bar.bottom}, stripe);
    painter->AddLine({bar.left, bar.bottom - 0.5f}, {bar.right, bar.bottom - 0.5f}, palette.line);

    float y = bar.top + kNoticeMarginY;
    for (const ui::TextLayout* row : rows) {
        ui::paint(painter, {bar.left + kNoticeMarginX, y}, *row);
        y += row->size.y + kRowGap;
    }
    return bar;
}

}  // namespace ov

#include "theme/app_icon.h"

namespace ov {

// Placeholder tile until the glyphs are drawn.
void app_icon(ImDrawList* painter, const ui::Rect& rect, ui::Color tile, std::string_view, std::string_view) {
    painter->AddRectFilled({rect.left, rect.top}, {rect.right, rect.bottom}, tile, (rect.right - rect.left) * 0.18f);
}

}  // namespace ov

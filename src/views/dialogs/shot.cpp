/*
 * Builds a mock application window from flat shapes, painted back to front: ground, top strip,
 * side column, content panel, motif and outline. Later shapes cover earlier ones, so the order
 * matters. Nearly all sizes are fractions of the given rectangle, so one routine serves small and
 * large pictures.
 */
#include "views/dialogs/shot.h"

#include "ui/interact.h"

namespace ov {

void draw_shot(ImDrawList* painter, const ui::Rect& rect, Color colour, std::size_t index, bool highlighted,
               const Palette& palette) {
    const float w = ui::width(rect);
    const float h = ui::height(rect);
    const auto fill = [painter](float l, float t, float r, float b, Color c) {
        painter->AddRectFilled({l, t}, {r, b}, c);
    };

    fill(rect.left, rect.top, rect.right, rect.bottom, rgba(28, 28, 32));
    const float strip = rect.top + 0.08f * h;
    fill(rect.left, rect.top, rect.right, strip, rgba(42, 42, 48));

    const float side_right = rect.left + 0.18f * w;
    fill(rect.left, strip, side_right, rect.bottom, rgba(36, 36, 41));
    // The column is cut into six steps but gets five bars, which leaves its foot empty.
    const float side_step = (rect.bottom - strip) / 6;
    for (int i = 0; i < 5; ++i) {
        const float y = strip + 10 + float(i) * side_step;
        fill(rect.left + 8, y, side_right - 8, y + 4, rgba(255, 255, 255, 30));
    }

    const ui::Rect panel{side_right + 0.04f * w, strip + 0.07f * h, rect.right - 0.04f * w, rect.bottom - 0.07f * h};
    const float pw = ui::width(panel);
    const float ph = ui::height(panel);
    // The colour faded as a premultiplied value would be, so the dark window shows through a little.
    fill(panel.left, panel.top, panel.right, panel.bottom, scale_premultiplied(colour, 0.85));

    // Pictures cycle through three motifs: k of 0, 1, 2 puts the circle 0.18, 0.06 and -0.06 of
    // the panel's width from its middle, and the bar's top at 0.62, 0.52 and 0.42 of its height.
    const float k = float(index % 3);
    const ImVec2 mid = ui::center(panel);
    painter->AddCircleFilled({mid.x + (0.18f - 0.12f * k) * pw, mid.y}, 0.22f * ph, rgba(255, 255, 255, 70));
    const float bar_left = panel.left + 0.10f * pw;
    const float bar_top = panel.top + (0.62f - 0.10f * k) * ph;
    fill(bar_left, bar_top, bar_left + 0.5f * pw, bar_top + 0.12f * ph, rgba(0, 0, 0, 60));

    painter->AddRect(ui::min(rect), ui::max(rect), highlighted ? palette.text : palette.line);
}

}  // namespace ov

/*
 * Lays out a heading by reserving its row with a dummy item and then painting over it, so the
 * window's cursor moves on as if a stock widget had been drawn.
 */
#include "views/dialogs/section.h"

#include <imgui.h>

#include "look/primitives.h"

namespace ov {

void section(std::string_view title, const Palette& palette) {
    ImGui::Dummy({0, 16});
    const ImVec2 top = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    ImGui::Dummy({width, 22});
    ImDrawList* painter = ImGui::GetWindowDrawList();
    draw_caps(painter, top.x, top.y + 11, Anchor::left_center(), title, 10.5f, palette.text_faint, 1.8f);
    hairline(painter, top.x, top.x + width, top.y + 21, palette.line);
    ImGui::Dummy({0, 8});
}

}  // namespace ov

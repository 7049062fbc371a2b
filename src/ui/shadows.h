#pragma once
// Soft shadows under pop-ups and modal windows, which ImGui does not draw. They
// are added to a frame's draw data after ImGui::Render, each in a list of its
// own placed just before its window's list.

#include <imgui.h>

#include <memory>
#include <vector>

namespace ov::ui {

struct Shadow {
    float dx = 0, dy = 0;  // offset
    float blur = 0;        // the width of the soft edge, centred on the shadow's outline
    ImU32 color = 0;
};

// Pop-ups (menus, drop-down lists, tooltips) and modal windows.
inline constexpr Shadow kPopupShadow{0, 4, 12, IM_COL32(0, 0, 0, 30)};
inline constexpr Shadow kWindowShadow{0, 8, 24, IM_COL32(0, 0, 0, 40)};

class Shadows {
public:
    // Adds the shadows of this frame's pop-ups and modal windows to `data`,
    // which must be the current context's draw data; valid until the next call.
    void add_to(ImDrawData& data);

private:
    std::vector<std::unique_ptr<ImDrawList>> lists_;
    std::vector<ImDrawList*> order_;
};

// Paints a shadow of `rect` (min, max) with `shadow` into `painter`.
void paint_shadow(ImDrawList* painter, ImVec2 min, ImVec2 max, const Shadow& shadow);

}  // namespace ov::ui

#include <imgui.h>

#include <optional>

#include "ui/interact.h"
#include "views/views.h"

namespace ov {
namespace {

constexpr float kBand = 5;

// `p` is a whole pixel (ImGui floors the pointer); its centre is tested, as
// the shell's hit test does.
std::optional<ui::ResizeDir> band_at(const ui::Rect& s, ImVec2 pixel) {
    using enum ui::ResizeDir;
    const ImVec2 p{pixel.x + 0.5f, pixel.y + 0.5f};
    const bool west = p.x<s.left + kBand, east = p.x> s.right - kBand;
    const bool north = p.y<s.top + kBand, south = p.y> s.bottom - kBand;
    if (north && west) return NorthWest;
    if (north && east) return NorthEast;
    if (south && west) return SouthWest;
    if (south && east) return SouthEast;
    if (west) return West;
    if (east) return East;
    if (north) return North;
    if (south) return South;
    return std::nullopt;
}

ImGuiMouseCursor cursor_for(ui::ResizeDir dir) {
    using enum ui::ResizeDir;
    switch (dir) {
        case NorthWest:
        case SouthEast: return ImGuiMouseCursor_ResizeNWSE;
        case NorthEast:
        case SouthWest: return ImGuiMouseCursor_ResizeNESW;
        case West:
        case East: return ImGuiMouseCursor_ResizeEW;
        case North:
        case South: return ImGuiMouseCursor_ResizeNS;
    }
    return ImGuiMouseCursor_Arrow;
}

}  // namespace

// Called only while the window is not maximized.
void handle_window_edges(LauncherApp&, ui::Frame& frame, const ui::Rect& screen) {
    // The shell's hit test resizes from the same bands.
    frame.out.resize_band = kBand;

    const ImVec2 pointer = ImGui::GetIO().MousePos;
    if (!ImGui::IsMousePosValid(&pointer) || !ui::contains(screen, pointer)) return;
    const std::optional<ui::ResizeDir> dir = band_at(screen, pointer);
    if (!dir) return;
    ImGui::SetMouseCursor(cursor_for(*dir));
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) frame.out.begin_resize = *dir;
}

}  // namespace ov

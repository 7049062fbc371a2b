#include "ui/interact.h"

#include <imgui_internal.h>

#include "ui/focus.h"

namespace ov::ui {

Response interact(ImGuiID id, const Rect& rect, Sense sense) {
    Response r;
    r.rect = rect;
    const ImRect bb(min(rect), max(rect));
    // ImGui drops the active item at the end of a frame unless its id was seen;
    // only ids made by GetID are marked so, and many of ours are hashed by hand.
    // Without this a press held over several frames never becomes a click.
    ImGui::KeepAliveID(id);
    if (!ImGui::ItemAdd(bb, id)) return r;  // clipped away

    if (sense == Sense::Hover) {
        r.hovered = ImGui::ItemHoverable(bb, id);
    } else {
        // Overlap allowed: a later item over this one wins the pointer, as the
        // launcher draws controls on top of larger click areas.
        r.clicked = ImGui::ButtonBehavior(bb, id, &r.hovered, &r.held, ImGuiButtonFlags_AllowItemOverlap);
        const ImGuiIO& io = ImGui::GetIO();
        r.double_clicked = r.hovered && io.MouseDoubleClicked[0];
        if (r.held) {
            // Crossed the drag threshold during this frame.
            const float t2 = io.MouseDragThreshold * io.MouseDragThreshold;
            const ImVec2 from = io.MouseClickedPos[0];
            const ImVec2 now = io.MousePos;
            const ImVec2 before(now.x - io.MouseDelta.x, now.y - io.MouseDelta.y);
            const auto dist2 = [&](ImVec2 p) {
                return (p.x - from.x) * (p.x - from.x) + (p.y - from.y) * (p.y - from.y);
            };
            r.drag_started = dist2(now) >= t2 && dist2(before) < t2;
        }
        // Space or Enter on the control that has the keyboard is a click.
        if (activated(id)) r.clicked = true;
    }
    ImGui::SetItemAllowOverlap();
    return r;
}

}  // namespace ov::ui

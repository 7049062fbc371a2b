/*
 * Builds soft shadows as plain vertex-coloured triangles and splices them into a finished frame's
 * draw data. For each visible pop-up, tooltip or modal window, a pooled draw list is filled by the
 * painter and put in front of that window's own list, so it covers what was drawn earlier but not
 * the window. The draw data then points into storage owned by the object, which must outlive the
 * rendering.
 */
#include "ui/shadows.h"

#include <imgui_internal.h>

#include <algorithm>
#include <unordered_map>

namespace ov::ui {

void paint_shadow(ImDrawList* painter, ImVec2 min, ImVec2 max, const Shadow& shadow) {
    // Three nested rectangles: full colour inside, half on the outline, nothing
    // outside; linear ramps between them come close to a blurred edge.
    const float half = shadow.blur / 2;
    const ImVec2 o{shadow.dx, shadow.dy};
    const ImVec2 rings[3][2] = {
        {{min.x + o.x + half, min.y + o.y + half}, {max.x + o.x - half, max.y + o.y - half}},
        {{min.x + o.x, min.y + o.y}, {max.x + o.x, max.y + o.y}},
        {{min.x + o.x - half, min.y + o.y - half}, {max.x + o.x + half, max.y + o.y + half}},
    };
    const ImU32 alpha = (shadow.color >> IM_COL32_A_SHIFT) & 0xFF;
    const ImU32 rgb = shadow.color & ~IM_COL32_A_MASK;
    // The outer colour keeps its RGB at zero alpha, so blending fades only the opacity: an alpha
    // of 30 runs 30, 15, 0.
    const ImU32 colors[3] = {shadow.color, rgb | ((alpha / 2) << IM_COL32_A_SHIFT), rgb};

    // The inner rectangle is solid; each ring joins two rectangles with four quads.
    const ImVec2 uv = painter->_Data->TexUvWhitePixel;
    // Must match what is written below exactly: 6 indices and 4 vertices for the rectangle, then
    // 24 and 8 for each of two rings.
    painter->PrimReserve(6 + 2 * 24, 4 + 2 * 8);
    painter->PrimRect(rings[0][0], rings[0][1], colors[0]);
    for (int r = 0; r < 2; ++r) {
        // Read before the writes, which advance it. Corners run clockwise from the top left, the
        // outer ones 4 after the inner; side 3 wraps to corner 0.
        const auto base = static_cast<ImDrawIdx>(painter->_VtxCurrentIdx);
        for (int k = 0; k < 2; ++k) {
            const ImVec2 a = rings[r + k][0], b = rings[r + k][1];
            const ImU32 c = colors[r + k];
            painter->PrimWriteVtx(a, uv, c);
            painter->PrimWriteVtx({b.x, a.y}, uv, c);
            painter->PrimWriteVtx(b, uv, c);
            painter->PrimWriteVtx({a.x, b.y}, uv, c);
        }
        for (int side = 0; side < 4; ++side) {
            const auto i0 = ImDrawIdx(base + side), i1 = ImDrawIdx(base + (side + 1) % 4);
            const auto o0 = ImDrawIdx(i0 + 4), o1 = ImDrawIdx(i1 + 4);
            for (const ImDrawIdx i : {i0, i1, o1, i0, o1, o0}) painter->PrimWriteIdx(i);
        }
    }
}

void Shadows::add_to(ImDrawData& data) {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    std::unordered_map<const ImDrawList*, const ImGuiWindow*> owners;
    for (const ImGuiWindow* window : g.Windows) {
        const bool shadowed =
            window->Flags & (ImGuiWindowFlags_Popup | ImGuiWindowFlags_Modal | ImGuiWindowFlags_Tooltip);
        if (shadowed && window->Active && !window->Hidden) owners[window->DrawList] = window;
    }
    // The draw data stays as ImGui made it.
    if (owners.empty()) return;

    order_.clear();
    std::size_t used = 0;
    for (int i = 0; i < data.CmdListsCount; ++i) {
        ImDrawList* list = data.CmdLists[i];
        if (const auto it = owners.find(list); it != owners.end()) {
            if (used == lists_.size()) lists_.push_back(std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData()));
            ImDrawList* shadow = lists_[used++].get();
            shadow->_ResetForNewFrame();
            shadow->PushTextureID(g.IO.Fonts->TexID);
            // The whole display, as a shadow reaches beyond its window's rectangle.
            shadow->PushClipRect(data.DisplayPos,
                                 {data.DisplayPos.x + data.DisplaySize.x, data.DisplayPos.y + data.DisplaySize.y});
            const ImGuiWindow& w = *it->second;
            const bool modal = w.Flags & ImGuiWindowFlags_Modal;
            paint_shadow(shadow, w.Pos, {w.Pos.x + w.Size.x, w.Pos.y + w.Size.y}, modal ? kWindowShadow : kPopupShadow);
            order_.push_back(shadow);
            data.TotalVtxCount += shadow->VtxBuffer.Size;
            data.TotalIdxCount += shadow->IdxBuffer.Size;
        }
        order_.push_back(list);
    }
    // Taken only once the vector is complete, since growth could move its storage.
    data.CmdLists = order_.data();
    data.CmdListsCount = int(order_.size());
}

}  // namespace ov::ui

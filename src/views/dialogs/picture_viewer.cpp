// The picture viewer: one of the drawer app's pictures at a time, over the
// whole window.

#include <imgui.h>

#include <algorithm>
#include <string>

#include "engine/launcher_app.h"
#include "look/fonts.h"
#include "look/primitives.h"
#include "ui/access.h"
#include "ui/focus.h"
#include "views/dialogs/modal.h"
#include "views/dialogs/shot.h"
#include "views/view_common.h"
#include "views/views.h"

namespace ov {

// Works on a local index and never writes app.lightbox: keys and arrow clicks move the index, the
// frame is painted with the result, and the change leaves as one queued action at the end.
void draw_picture_viewer(LauncherApp& app, const ui::Rect& screen) {
    if (!app.lightbox) return;
    // The entry counts only while the drawer's app is the one the lightbox names; otherwise, or
    // with no pictures, the viewer asks to be closed. The check for empty shots also keeps n - 1
    // below from wrapping round.
    const AppEntry* entry = app.details && app.lightbox->first == *app.details ? app.find_app(*app.details) : nullptr;
    if (!entry || entry->shots.empty()) {
        app.actions.push_back(action::ClosePicture{});  // left over from an app no longer shown
        return;
    }
    const std::size_t n = entry->shots.size();
    // The list may have become shorter than the stored index: with 4 pictures a stored 6 becomes
    // 3, and the difference is then sent back by the ShowPicture at the end.
    std::size_t index = std::min(app.lightbox->second, n - 1);
    // Adds n before taking 1 because the index is unsigned: with 3 pictures, back from 0 gives (0
    // + 3 - 1) % 3 = 2, and forward from 2 gives 0.
    const auto step = [&index, n](int delta) { index = delta < 0 ? (index + n - 1) % n : (index + 1) % n; };
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_RightArrow), false)) step(1);
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_LeftArrow), false)) step(-1);

    // A window of its own, brought above the drawer whenever it opens.
    begin_overlay("##picture-viewer", screen);
    ui::begin_trap(ImGui::GetID("viewer-trap"));
    ui::begin_group({.id = ImGui::GetID("viewer-trap"),
                     .role = ui::Role::Dialog,
                     .name = entry->shots[index].caption,
                     .bounds = screen,
                     .states = ui::state::kModal});

    const float w = ui::width(screen);
    const float h = ui::height(screen);
    // The largest 5 to 3 picture that leaves 160 points in width and 140 in height, at most 1100
    // wide and not negative in a tiny window. At 1000 by 800 the width decides: 0.6 * 840 = 504
    // high, 840 wide.
    const float ph = std::max(0.0f, std::min(h - 140, 0.6f * std::min(w - 160, 1100.0f)));
    const float pw = ph / 0.6f;
    const ImVec2 mid{screen.left + w / 2, screen.top + h / 2 - 14};
    const ui::Rect picture{mid.x - pw / 2, mid.y - ph / 2, mid.x + pw / 2, mid.y + ph / 2};

    // Later items take the pointer first: arrows over the picture over the overlay.
    const ui::Response overlay = ui::interact(ImGui::GetID("overlay"), screen);
    ui::interact(ImGui::GetID("picture"), picture);  // a click on the picture keeps the viewer open
    struct Arrow {
        const char* id;
        const char* glyph;
        float x;
        int step;
        ui::Response response;
    };
    Arrow arrows[] = {{"previous", "\u2039", picture.left - 40, -1, {}}, {"next", "\u203A", picture.right + 40, 1, {}}};
    for (Arrow& a : arrows) {
        const ui::Rect rect{a.x - 24, mid.y - 24, a.x + 24, mid.y + 24};
        a.response = ui::interact(ImGui::GetID(a.id), rect);
        ui::tab_stop(ImGui::GetID(a.id), rect, ui::StopKind::Control, 24);
        ui::expose({.id = ImGui::GetID(a.id),
                    .role = ui::Role::Button,
                    .name = std::string(app.t(a.step < 0 ? "Previous picture" : "Next picture")),
                    .bounds = rect});
        if (a.response.clicked) step(a.step);
    }

    ImDrawList* painter = ImGui::GetWindowDrawList();
    painter->AddRectFilled(ui::min(screen), ui::max(screen), rgba(0, 0, 0, 215));
    draw_shot(painter, picture, brand_color(*entry), index, false, app.palette);
    const std::string caption =
        entry->shots[index].caption + "  \u00B7  " + std::to_string(index + 1) + " / " + std::to_string(n);
    draw_text(painter, mid.x, picture.bottom + 22, {Align::Center, Align::Start}, caption, proportional_font(14),
              rgba(255, 255, 255));
    for (const Arrow& a : arrows) {
        const Color colour = a.response.hovered ? rgba(255, 255, 255) : rgba(180, 180, 180);
        draw_text(painter, a.x, mid.y, Anchor::center(), a.glyph, proportional_font(40), colour);
        if (a.response.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    }
    ui::end_group();
    ui::end_trap();
    ImGui::End();

    // A click on the overlay wins over a step made in the same frame. With a single picture a step
    // lands on 0 again, so nothing is queued.
    if (overlay.clicked) app.actions.push_back(action::ClosePicture{});
    else if (index != app.lightbox->second)
        app.actions.push_back(action::ShowPicture{entry->id, index});
}

}  // namespace ov

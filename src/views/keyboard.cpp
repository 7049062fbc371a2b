/*
 * Turns a frame's keys into search text, moves of the ring or queued actions. The checks run from
 * the widest claim on the keyboard to the narrowest: open dialogs and menus, the find key, an
 * active entry, typed characters, and last the list's arrows and activation. The ring's place is
 * kept as an app id, not an index, so it stays on the same app when the list is sorted or
 * filtered.
 */
#include "views/keyboard.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/controls.h"
#include "engine/launcher_app.h"
#include "engine/list_model.h"
#include "ui/focus.h"

namespace ov {
namespace {

// Counts key repeats as presses, so a held arrow keeps moving the ring.
bool pressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), true); }

// Writes one to three bytes, enough for code points up to U+FFFF. For example, U+00E9 gives 0xC3
// 0xA9.
void append_utf8(std::string& out, unsigned c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

}  // namespace

// Hashed without a window's id stack, so every caller gets the same id whichever window it is
// drawing in.
ImGuiID list_stop_id() { return ImHashStr("##app-list"); }
ImGuiID search_stop_id() { return ImHashStr("##search-box"); }

void handle_list_keys(LauncherApp& app, const ui::Frame& frame) {
    // Dialogs, menus and the drawer have keys of their own.
    if (app.settings_open || app.confirm_uninstall || app.flags_edit || app.lightbox || app.details) return;
    if (ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel)) return;
    ImGuiIO& io = ImGui::GetIO();
    if (frame.find_pressed) {
        // The search box takes this flag and clears it when the title bar is drawn later in the
        // frame.
        app.focus_search = true;
        return;
    }
    if (io.WantTextInput || ImGui::IsAnyItemActive()) return;

    // Typing starts a search with what was typed; a space presses the control with the ring.
    if (!io.InputQueueCharacters.empty() && !io.KeyCtrl && !io.KeyAlt) {
        std::string typed;
        for (const ImWchar c : io.InputQueueCharacters)
            if (c > 0x20 && c != 0x7F) append_utf8(typed, c);
        if (!typed.empty()) {
            app.search += typed;
            app.focus_search = true;
            return;
        }
    }

    int step = 0;
    if (pressed(ImGuiKey_DownArrow) || pressed(ImGuiKey_RightArrow)) step = 1;
    if (pressed(ImGuiKey_UpArrow) || pressed(ImGuiKey_LeftArrow)) step = -1;
    // With nothing holding the keyboard yet, the arrows go to the list.
    const ImGuiID list = list_stop_id();
    if (step != 0 && ui::focused_id() == 0) ui::set_focus(list, true);
    if (!ui::has_focus(list)) return;

    const std::vector<std::string>& ids = visible_ids(app);
    if (ids.empty()) return;
    // The remembered app may be filtered out of the list; it then counts as not found and the ring
    // starts over.
    auto at = app.focused ? std::find(ids.begin(), ids.end(), *app.focused) : ids.end();
    // The ring enters the list on the app it left, or on the first one shown.
    if (at == ids.end() || ui::focus_arrived(list)) {
        if (at == ids.end()) at = ids.begin();
        app.focused = *at;
        app.scroll_to_focus = true;
        // The arrow that brings the ring in only places it. Going on would move it a second time
        // and pass over that app.
        if (step != 0) return;
    }
    if (step != 0) {
        const auto count = std::ptrdiff_t(ids.size());
        // The ring stops at the ends instead of wrapping: with 5 apps, down from index 4 gives 5,
        // held to 4. The index is signed so that up from 0 can be -1 before it is held to 0.
        const std::ptrdiff_t index = std::clamp<std::ptrdiff_t>((at - ids.begin()) + step, 0, count - 1);
        app.focused = ids[std::size_t(index)];
        app.scroll_to_focus = true;
        return;
    }
    if (!ui::activated(list)) return;
    if (pressed(ImGuiKey_Enter) || pressed(ImGuiKey_KeyPadEnter)) {
        app.actions.push_back(action::ShowDetails{*at});
    } else if (const AppEntry* entry = app.find_app(*at)) {
        MainButton model = main_button_model(app, *entry, false);
        if (model.enabled && model.on_click) app.actions.push_back(std::move(*model.on_click));
    }
}

void list_stop(const ui::Rect& area) {
    ui::tab_stop(list_stop_id(), area, ui::StopKind::Composite, 0, search_stop_id());
}

bool list_ring_on(const LauncherApp& app, std::string_view id) {
    // With no focused app the optional is empty and equals no id.
    return app.focused == id && ui::has_focus(list_stop_id()) && ui::ring_shown();
}

void draw_focus_ring(const LauncherApp& app, const ui::Rect& rect, float rounding) {
    // Outside the list's clip, so that the cards at its edges keep their whole ring.
    ImDrawList* painter = ImGui::GetWindowDrawList();
    painter->PushClipRectFullScreen();
    // The radius grows with the rectangle, so the ring stays parallel to the card's corners: a
    // radius of 12 becomes 15.
    painter->AddRect({rect.left - 3, rect.top - 3}, {rect.right + 3, rect.bottom + 3}, app.palette.accent, rounding + 3,
                     ImDrawFlags_None, 2);
    painter->PopClipRect();
}

}  // namespace ov

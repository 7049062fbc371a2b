/*
 * Turns the key presses of one frame into changes of the app state, giving up early while a
 * dialog, popup or text field has the keys. Typed characters are tried first and go to the search
 * text. Otherwise a step moves the focused id through the list from visible_ids, and Enter or
 * Space queues an action for the id already focused. The focus is kept as an id, not an index, so
 * it is looked up again on each such key press and may no longer be in the list.
 */
#include "app/views/keyboard.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/controls.h"
#include "app/launcher_app.h"
#include "app/list_model.h"

namespace ov {
namespace {

// Counts key repeats as presses, so holding an arrow keeps moving the ring.
bool pressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), true); }

// Writes one to three bytes, which covers values up to 0xFFFF. For example, 0xE9 becomes C3 A9.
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

void handle_list_keys(LauncherApp& app, const ui::Frame& frame) {
    // Dialogs, menus and the drawer have keys of their own.
    if (app.settings_open || app.confirm_uninstall || app.flags_edit || app.lightbox || app.details) return;
    if (ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel)) return;
    ImGuiIO& io = ImGui::GetIO();
    if (frame.find_pressed) {
        app.focus_search = true;
        return;
    }
    if (io.WantTextInput || ImGui::IsAnyItemActive()) return;

    // Typing with nothing focused starts a search with what was typed.
    if (!io.InputQueueCharacters.empty() && !io.KeyCtrl && !io.KeyAlt) {
        std::string typed;
        for (const ImWchar c : io.InputQueueCharacters)
            if (c >= 0x20 && c != 0x7F) append_utf8(typed, c);
        if (!typed.empty()) {
            app.search += typed;
            app.focus_search = true;
            return;
        }
    }

    int step = 0;
    if (pressed(ImGuiKey_Tab)) {
        step = io.KeyShift ? -1 : 1;
        ImGui::NavMoveRequestCancel();  // the ring moves, not ImGui's own tabbing
    }
    if (pressed(ImGuiKey_DownArrow) || pressed(ImGuiKey_RightArrow)) step = 1;
    if (pressed(ImGuiKey_UpArrow) || pressed(ImGuiKey_LeftArrow)) step = -1;
    const bool enter = pressed(ImGuiKey_Enter) || pressed(ImGuiKey_KeyPadEnter);
    const bool space = pressed(ImGuiKey_Space);
    if (step == 0 && !enter && !space) return;

    const std::vector<std::string>& ids = visible_ids(app);
    if (ids.empty()) return;
    // Gives ids.end() both when nothing is focused and when search or filters removed the focused
    // app.
    const auto at = app.focused ? std::find(ids.begin(), ids.end(), *app.focused) : ids.end();
    if (step != 0) {
        const auto count = std::ptrdiff_t(ids.size());
        // Without a current position, a forward step starts at the first app and a backward step
        // at the last. The clamp below stops at the ends instead of wrapping: with three apps, a
        // step on from index 2 gives 3 and lands on 2 again.
        std::ptrdiff_t index = at == ids.end() ? (step > 0 ? 0 : count - 1) : (at - ids.begin()) + step;
        app.focused = ids[std::size_t(std::clamp<std::ptrdiff_t>(index, 0, count - 1))];
        app.scroll_to_focus = true;
        return;
    }
    if (at == ids.end()) return;
    if (enter) {
        app.actions.push_back(action::ShowDetails{*at});
    } else if (const AppEntry* entry = app.find_app(*at)) {
        // The model is the main button's own, so a disabled button or one without an action does
        // nothing here either.
        MainButton model = main_button_model(app, *entry, false);
        if (model.enabled && model.on_click) app.actions.push_back(std::move(*model.on_click));
    }
}

void draw_focus_ring(const LauncherApp& app, const ui::Rect& rect, float rounding) {
    // The ring lies 3 pixels outside the rect, and the radius grows by the same 3 so that its
    // corners stay parallel to the card's.
    ImGui::GetWindowDrawList()->AddRect({rect.left - 3, rect.top - 3}, {rect.right + 3, rect.bottom + 3},
                                        app.palette.accent, rounding + 3, ImDrawFlags_None, 2);
}

}  // namespace ov

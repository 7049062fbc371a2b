// The title bar: the mark, the search box, the sort menu, the update check, the view
// switch, the settings button and the window buttons, in a bar that moves the window.
//
// Index, in file order (search for "[SECTION]"):
//   Sizes and the mark
//   Search and sort
//   Check for updates and the view switch
//   The control block's widths
//   Settings and the window buttons
//   draw_title_bar

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include "engine/launcher_app.h"
#include "engine/list_model.h"
#include "engine/settings_edits.h"
#include "i18n/translate.h"
#include "look/aurora.h"
#include "look/fonts.h"
#include "look/primitives.h"
#include "ui/access.h"
#include "ui/focus.h"
#include "views/keyboard.h"
#include "views/views.h"

namespace ov {
namespace {

// [SECTION] Sizes and the mark

constexpr float kBlockWidth = 558;  // search 280, sort 190, check 32, view 32 and three gaps of 8
constexpr float kRightButtons = 186;
constexpr float kUpdateAllWidth = 150;
constexpr Color kCloseHover = rgba(196, 43, 28);

void hover_text(const ui::Response& r, std::string_view text) {
    if (r.hovered) ImGui::SetTooltip("%.*s", int(text.size()), text.data());
}

ImVec2 add(ImVec2 a, ImVec2 b) { return {a.x + b.x, a.y + b.y}; }
ImVec2 scaled(ImVec2 v, float k) { return {v.x * k, v.y * k}; }

// The mark; returns the right end of "Suite".
float draw_mark(const LauncherApp& app, float l, float m) {
    ImDrawList* painter = ImGui::GetWindowDrawList();
    ov_logo(painter, {l + 18, m - 12, l + 42, m + 12});
    ui::TextLayout brand = ui::layout({"Orvane", {bold_font(18), app.palette.text, 0.4f}, {}});
    ui::paint(painter, {l + 50, m - brand.size.y / 2}, brand);
    const ui::Rect suite = draw_caps(painter, l + 50 + brand.size.x + 14, m, Anchor::left_center(), app.t("Suite"),
                                     10.5f, app.palette.text_dim, 2.2f);
    return suite.right;
}

// [SECTION] Search and sort

void draw_search(LauncherApp& app, const ui::Rect& box, float m) {
    const Palette& p = app.palette;
    ImDrawList* painter = ImGui::GetWindowDrawList();
    glass(painter, box, 16, p, false);
    painter->AddCircle({box.left + 17, m - 1}, 5, p.text_dim, 0, 1.5f);
    painter->AddLine({box.left + 20.6f, m + 2.6f}, {box.left + 24, m + 6}, p.text_dim, 1.5f);

    // The whole box takes the pointer; the entry itself leaves room for the magnifier.
    const ui::Response r = ui::interact(ImGui::GetID("search-box"), box);
    if (r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput);
    // A search begun by typing goes on at the end of its text once the entry has the keyboard.
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID typed_key = ImGui::GetID("search-typed");
    if (app.focus_search) storage->SetBool(typed_key, !app.search.empty());
    const bool asked = std::exchange(app.focus_search, false);
    if (asked) ui::set_focus(search_stop_id(), false);
    ui::tab_stop(search_stop_id(), box, ui::StopKind::Text, 16);
    if (r.clicked || asked || ui::focus_arrived(search_stop_id())) ImGui::SetKeyboardFocusHere();

    // The text runs from 32 points in to 12 before the right edge, 30 when the box
    // ends in a clear button; one point of padding keeps the caret inside the
    // entry's clip.
    const bool clearable = !app.search.empty();
    constexpr float kTextLeft = 32, kPad = 1;
    const float kTextRight = clearable ? 30 : 12;
    ImGui::PushFont(proportional_font(14).font);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {kPad, (ui::height(box) - ImGui::GetFontSize()) / 2});
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, 0u);
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, 0u);
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, 0u);
    ImGui::PushStyleColor(ImGuiCol_Text, p.text);
    ImGui::PushStyleColor(ImGuiCol_TextDisabled, p.text_dim);
    ImGui::SetCursorScreenPos({box.left + kTextLeft - kPad, box.top});
    ImGui::SetNextItemWidth(ui::width(box) - kTextLeft - kTextRight + 2 * kPad);
    const std::string hint(app.t("Search apps"));
    ImGui::InputTextWithHint("##search", hint.c_str(), &app.search);
    ui::expose({.id = search_stop_id(),
                .role = ui::Role::Entry,
                .name = hint,
                .bounds = box,
                .states = 0u,
                .text = app.search});
    // A click into the entry gives the box the keyboard as well.
    if (ImGui::IsItemActivated()) ui::set_focus(search_stop_id(), false);
    if (ImGui::IsItemActivated() && storage->GetBool(typed_key)) {
        storage->SetBool(typed_key, false);
        if (ImGuiInputTextState* state = ImGui::GetInputTextState(ImGui::GetItemID())) {
            state->Stb.cursor = state->CurLenW;
            state->ClearSelection();
        }
    }
    ImGui::PopStyleColor(5);
    ImGui::PopStyleVar(2);
    ImGui::PopFont();

    if (clearable) {
        const ImVec2 c{box.right - 17, m};
        const ui::Response clear =
            ui::interact(ImGui::GetID("search-clear"), {c.x - 11, box.top, c.x + 11, box.bottom});
        ui::tab_stop(ImGui::GetID("search-clear"), clear.rect, ui::StopKind::Control, 11);
        const Color color = clear.hovered ? p.text : p.text_dim;
        painter->AddLine({c.x - 4, c.y - 4}, {c.x + 4, c.y + 4}, color, 1.4f);
        painter->AddLine({c.x - 4, c.y + 4}, {c.x + 4, c.y - 4}, color, 1.4f);
        hover_text(clear, app.t("Clear the search"));
        ui::expose({.id = ImGui::GetID("search-clear"),
                    .role = ui::Role::Button,
                    .name = std::string(app.t("Clear the search")),
                    .bounds = clear.rect});
        if (clear.clicked) {
            app.search.clear();
            // The entry keeps its own copy while it is being edited.
            if (ImGuiInputTextState* state = ImGui::GetInputTextState(ImGui::GetID("##search"))) state->ClearText();
        }
    }
}

void draw_sort(LauncherApp& app, const ui::Rect& button, float m) {
    const Palette& p = app.palette;
    ImDrawList* painter = ImGui::GetWindowDrawList();
    const ui::Response r = ui::interact(ImGui::GetID("sort"), button);
    ui::tab_stop(ImGui::GetID("sort"), button, ui::StopKind::Control, 16);
    glass(painter, button, 16, p, r.hovered);
    if (ui::width(button) < 60) {
        // Folded to a square: bars of falling length, the label in the hover text.
        hover_text(r, std::string(app.t("Sort")) + ": " + std::string(sort_label(app, app.settings.sort)));
        const ImVec2 c = ui::center(button);
        for (int i = 0; i < 3; ++i) {
            const float y = std::round(c.y) + float(i - 1) * 5 + 0.5f, half = 7 - 2 * float(i);
            painter->AddLine({c.x - 7, y}, {c.x - 7 + 2 * half, y}, p.text, 1.5f);
        }
    } else {
        hover_text(r, app.t("Sort"));
        draw_elided(painter, button.left + 16, m - 9, sort_label(app, app.settings.sort), proportional_font(14), p.text,
                    ui::width(button) - 44);
        painter->AddTriangleFilled({button.right - 24, m - 3}, {button.right - 14, m - 3}, {button.right - 19, m + 3},
                                   p.text);
    }

    constexpr const char* kMenu = "##sort-menu";
    // While the menu is open it takes the pointer, so a click on the button only closes it.
    if (r.clicked || ui::menu_requested(ImGui::GetID("sort"))) ImGui::OpenPopup(kMenu);
    const bool open = ImGui::IsPopupOpen(kMenu);
    ui::begin_group({.id = ImGui::GetID("sort"),
                     .role = ui::Role::ComboBox,
                     .name = std::string(app.t("Sort")),
                     .bounds = button,
                     .states = open ? ui::state::kExpanded : 0u,
                     .description = std::string(sort_label(app, app.settings.sort))});
    ImGui::SetNextWindowPos({button.left, button.bottom + 4});
    ImGui::SetNextWindowSizeConstraints({ui::width(button), 0}, {1e9f, 1e9f});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {10, 8});
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {10, 6});
    if (ImGui::BeginPopup(kMenu)) {
        ui::begin_trap(ImGui::GetID("sort-menu"), true);
        if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) ImGui::CloseCurrentPopup();
        // The other keys belong to the table's column headers.
        for (const SortKey key :
             {SortKey::Suite, SortKey::RecentlyUpdated, SortKey::FrequentlyUsed, SortKey::NameAz, SortKey::NameZa}) {
            const std::string label(sort_label(app, key));
            if (ImGui::Selectable(label.c_str(), app.settings.sort == key)) sort_by(app, key);
            ui::last_item_stop();
            ui::expose_last_item(ui::Role::MenuItem, label, app.settings.sort == key ? ui::state::kSelected : 0u);
        }
        ui::end_trap();
        ImGui::EndPopup();
    }
    ImGui::PopStyleVar(2);
    ui::end_group();
}

// [SECTION] Check for updates and the view switch

// The refresh glyph: an open arc and an arrowhead at its start, turned by `a`.
void draw_refresh(ImDrawList* painter, ImVec2 c, float a, Color color) {
    constexpr int kPoints = 25;
    std::array<ImVec2, kPoints> arc;
    for (int i = 0; i < kPoints; ++i) {
        const float angle = a + 5.2f * float(i) / float(kPoints - 1);
        arc[std::size_t(i)] = add(c, {7 * std::cos(angle), 7 * std::sin(angle)});
    }
    painter->AddPolyline(arc.data(), kPoints, color, ImDrawFlags_None, 1.3f);
    const ImVec2 start = arc[0];
    const ImVec2 along{std::sin(a), -std::cos(a)};
    const ImVec2 across{std::cos(a), std::sin(a)};
    painter->AddTriangleFilled(add(start, scaled(along, 3.5f)), add(start, scaled(across, 3)),
                               add(start, scaled(across, -3)), color);
}

void draw_check(LauncherApp& app, const ui::Rect& button) {
    const ui::Response r = ui::interact(ImGui::GetID("check"), button);
    ui::tab_stop(ImGui::GetID("check"), button, ui::StopKind::Control, 16);
    glass(ImGui::GetWindowDrawList(), button, 16, app.palette, r.hovered);
    hover_text(r, app.t("Check for updates"));
    ui::expose({.id = ImGui::GetID("check"),
                .role = ui::Role::Button,
                .name = std::string(app.t("Check for updates")),
                .bounds = button});

    // About one turn over the 0.9 seconds after a check, at rest at -1.2; at rest
    // throughout where the system asks for less motion (the footer says it checks).
    float a = -1.2f;
    if (app.checking_until && !app.reduced_motion) {
        const float left = std::chrono::duration<float>(*app.checking_until - app.clock.monotonic()).count();
        a = 7 * std::max(left, 0.0f) - 1.2f;
    }
    draw_refresh(ImGui::GetWindowDrawList(), ui::center(button), a, app.palette.text);
    if (r.clicked) app.actions.push_back(action::CheckNow{});
}

void draw_view_switch(LauncherApp& app, const ui::Rect& button) {
    const Palette& p = app.palette;
    ImDrawList* painter = ImGui::GetWindowDrawList();
    const ui::Response r = ui::interact(ImGui::GetID("view"), button);
    ui::tab_stop(ImGui::GetID("view"), button, ui::StopKind::Control, 16);
    glass(painter, button, 16, p, r.hovered);
    const ImVec2 c = ui::center(button);
    if (app.settings.view == View::Grid) {
        hover_text(r, app.t("Show apps as a table"));
        for (const float dy : {-5.0f, 0.0f, 5.0f})
            painter->AddLine({c.x - 7, c.y + dy}, {c.x + 7, c.y + dy}, p.text, 1.5f);
    } else {
        hover_text(r, app.t("Show apps as cards"));
        for (const float dx : {-3.75f, 3.75f})
            for (const float dy : {-3.75f, 3.75f})
                painter->AddRectFilled({c.x + dx - 3, c.y + dy - 3}, {c.x + dx + 3, c.y + dy + 3}, p.text);
    }
    if (r.clicked) set_view(app, app.settings.view == View::Grid ? View::Table : View::Grid);
    ui::expose(
        {.id = ImGui::GetID("view"),
         .role = ui::Role::Button,
         .name = std::string(app.t(app.settings.view == View::Grid ? "Show apps as a table" : "Show apps as cards")),
         .bounds = button});
}

// [SECTION] The control block's widths

// The control block: its left edge and the widths of the two controls that give
// way in a narrow window. The sort pill folds to a square first, then the search
// box narrows, so that nothing reaches the window buttons.
struct ControlBlock {
    float left = 0;
    float search = 280;
    float sort = 190;
};

ControlBlock control_block(float e, float l, float r) {
    constexpr float kSortMin = 32, kSearchMin = 120;
    ControlBlock b;
    b.left = std::max(e, (l + r) / 2 - kBlockWidth / 2);
    if (b.left + kBlockWidth <= r - 202) return b;
    b.left = std::max(r - 202 - kBlockWidth, e);
    const float room = r - 202 - b.left;
    if (room >= kBlockWidth) return b;
    float over = kBlockWidth - room;
    // A sort pill narrower than its label reads worse than the square with its glyph.
    b.sort = kSortMin;
    over -= 190 - kSortMin;
    if (over > 0) b.search = std::max(kSearchMin, 280 - over);
    return b;
}

enum class WindowButton { Settings, Minimize, Maximize, Close };

// [SECTION] Settings and the window buttons

void draw_gear(ImDrawList* painter, ImVec2 c, Color color) {
    for (int i = 0; i < 8; ++i) {
        const float angle = float(i) * std::numbers::pi_v<float> / 4;
        const ImVec2 dir{std::cos(angle), std::sin(angle)};
        painter->AddLine(add(c, scaled(dir, 6)), add(c, scaled(dir, 8.5f)), color, 2.4f);
    }
    painter->AddCircle(c, 6, color, 0, 1.4f);
    painter->AddCircle(c, 2.4f, color, 0, 1.4f);
}

void draw_window_glyph(WindowButton which, ImDrawList* painter, ImVec2 c, Color color, bool maximized,
                       Color front_fill) {
    switch (which) {
        case WindowButton::Settings: draw_gear(painter, c, color); break;
        case WindowButton::Minimize: painter->AddLine({c.x - 5, c.y}, {c.x + 5, c.y}, color); break;
        case WindowButton::Maximize:
            if (!maximized) {
                painter->AddRect({c.x - 5, c.y - 5}, {c.x + 5, c.y + 5}, color);
            } else {
                painter->AddRect({c.x - 3, c.y - 7}, {c.x + 7, c.y + 3}, color);
                if (alpha(front_fill) > 0) painter->AddRectFilled({c.x - 6, c.y - 4}, {c.x + 4, c.y + 6}, front_fill);
                painter->AddRect({c.x - 6, c.y - 4}, {c.x + 4, c.y + 6}, color);
            }
            break;
        case WindowButton::Close:
            painter->AddLine({c.x - 5, c.y - 5}, {c.x + 5, c.y + 5}, color);
            painter->AddLine({c.x - 5, c.y + 5}, {c.x + 5, c.y - 5}, color);
            break;
    }
}

void draw_window_buttons(LauncherApp& app, ui::Frame& frame, float r, float t) {
    struct Spec {
        WindowButton which;
        float from, to;  // offsets left of the right edge
        const char* id;
    };
    constexpr std::array<Spec, 4> kButtons{{
        {WindowButton::Settings, 186, 138, "settings"},
        {WindowButton::Minimize, 138, 92, "minimize"},
        {WindowButton::Maximize, 92, 46, "maximize"},
        {WindowButton::Close, 46, 0, "close"},
    }};
    const Palette& p = app.palette;
    ImDrawList* painter = ImGui::GetWindowDrawList();
    for (const Spec& spec : kButtons) {
        const ui::Rect rect{r - spec.from, t, r - spec.to, t + 47};
        const ui::Response hit = ui::interact(ImGui::GetID(spec.id), rect);
        ui::tab_stop(ImGui::GetID(spec.id), {rect.left + 3, rect.top + 3, rect.right - 3, rect.bottom - 3});
        const bool close = spec.which == WindowButton::Close;
        if (hit.hovered) painter->AddRectFilled(ui::min(rect), ui::max(rect), close ? kCloseHover : p.bg_hover);
        const Color glyph = close && hit.hovered ? rgba(255, 255, 255) : p.text;
        const ImVec2 c = ui::center(rect);
        draw_window_glyph(spec.which, painter, {std::round(c.x), std::round(c.y)}, glyph, frame.maximized,
                          hit.hovered ? p.bg_hover : 0u);

        const std::string_view name = spec.which == WindowButton::Settings   ? app.t("Settings")
                                      : spec.which == WindowButton::Minimize ? app.t("Minimize")
                                      : spec.which == WindowButton::Maximize
                                          ? app.t(frame.maximized ? "Restore" : "Maximize")
                                          : app.t("Close");
        ui::expose({.id = ImGui::GetID(spec.id), .role = ui::Role::Button, .name = std::string(name), .bounds = rect});
        switch (spec.which) {
            case WindowButton::Settings:
                hover_text(hit, app.t("Settings"));
                if (hit.clicked) app.actions.push_back(action::OpenSettings{});
                break;
            case WindowButton::Minimize:
                hover_text(hit, app.t("Minimize"));
                if (hit.clicked) frame.out.minimize = true;
                break;
            case WindowButton::Maximize:
                frame.out.maximize_button = rect;
                hover_text(hit, app.t(frame.maximized ? "Restore" : "Maximize"));
                if (hit.clicked) frame.out.maximize = !frame.maximized;
                break;
            case WindowButton::Close:
                hover_text(hit, app.t("Close"));
                if (hit.clicked) {
                    // In the background the launcher keeps checking; a screenshot run must end.
                    if (app.settings.close_to_tray && !app.screenshot_path) frame.out.minimize = true;
                    else
                        frame.out.close = true;
                }
                break;
        }
    }
}

}  // namespace

// [SECTION] draw_title_bar

void draw_title_bar(LauncherApp& app, ui::Frame& frame, const ui::Rect& rect) {
    const float l = rect.left, t = rect.top, r = rect.right;
    const float m = t + 24;

    // Drawn first so the controls on top of it take their own clicks.
    const ui::Rect drag{l, t, r - kRightButtons, rect.bottom - 1};
    const ui::Response moved = ui::interact(ImGui::GetID("drag-area"), drag);
    if (moved.drag_started) frame.out.start_drag = true;
    if (moved.double_clicked) frame.out.maximize = !frame.maximized;
    // While something lies over the title bar (the picture viewer, a modal window, an
    // open menu), a press there belongs to it, not to the system's window move.
    const bool covered = app.lightbox || app.settings_open || app.confirm_uninstall || app.flags_edit ||
                         ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
    if (!covered) frame.out.drag_area = drag;

    const float e = draw_mark(app, l, m) + 24;
    const ControlBlock b = control_block(e, l, r);
    const float block = b.left;
    const auto control = [&](float from, float w) { return ui::Rect{block + from, t + 8, block + from + w, t + 40}; };
    const ui::Rect search = control(0, b.search), sort = control(b.search + 8, b.sort),
                   check = control(b.search + b.sort + 16, 32), view = control(b.search + b.sort + 56, 32);
    frame.out.drag_exclusions = {search, sort, check, view};

    // Left out rather than squeezed when it would run into the mark. Drawn first: it
    // stands left of the search box, and the keyboard reaches it first.
    const std::size_t count = app.update_list().size();
    if (count > 0 && e < block - 158) {
        const ui::Rect pill_rect{block - 158, t + 8, block - 158 + kUpdateAllWidth, t + 40};
        frame.out.drag_exclusions.push_back(pill_rect);
        const std::string label = count == 1 ? std::string(app.t("Update 1 app"))
                                             : fill(app.t("Update all ({count})"), {{"count", std::to_string(count)}});
        if (pill(ImGui::GetID("update-all"), pill_rect, label, true, true, app.palette).clicked)
            app.actions.push_back(action::UpdateAll{});
        ui::tab_stop(ImGui::GetID("update-all"), pill_rect, ui::StopKind::Control, ui::height(pill_rect) / 2);
    }

    draw_search(app, search, m);
    draw_sort(app, sort, m);
    draw_check(app, check);
    draw_view_switch(app, view);

    draw_window_buttons(app, frame, r, t);
}

}  // namespace ov

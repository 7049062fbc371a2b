/*
 * Draws what belongs to one app entry: the main button or a progress pill in its place, the button
 * with the popup menu, the name and the status text. The functions take wording and state from the
 * LauncherApp and the entry and work in the current ImGui window. Clicks and menu choices are not
 * carried out here but queued on app.actions. Widgets are told apart by app_widget_id, which
 * depends on ImGui's id stack, so that stack must be the same from frame to frame. The controls
 * are also described for accessibility through ui::expose and ui::begin_group.
 */
#include "views/buttons.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <string>

#include "engine/launcher_app.h"
#include "i18n/translate.h"
#include "look/aurora.h"
#include "look/fonts.h"
#include "ui/focus.h"
#include "ui/text.h"
#include "views/keyboard.h"
#include "views/view_common.h"

namespace ov {
namespace {

// A glass pill filled from the left by the job's fraction, with its stage text.
void progress_pill(const LauncherApp& app, const ui::Rect& rect, const AppEntry& entry) {
    const Progress progress = job_progress(app, entry);
    const Palette& palette = app.palette;
    ImDrawList* painter = ImGui::GetWindowDrawList();
    const float r = pill_radius(rect);
    glass(painter, rect, r, palette, false);

    const float f = std::clamp(progress.fraction, 0.0f, 1.0f);
    if (f > 0) {
        // The fill ends on a whole pixel, as the clip would anyway: a download's
        // repaints then change the picture only when the fill grows by a pixel.
        const float scale = ImGui::GetIO().DisplayFramebufferScale.x;
        // With left 10, width 101, f 0.5 and scale 1.5 the edge falls at 60.5 points, or 90.75
        // pixels; it is floored to 90 and drawn at 60 points.
        const float fill_right = std::floor((rect.left + f * ui::width(rect)) * scale) / scale;
        // The whole pill is filled and the clip cuts it, so the left end stays round at small
        // fractions. The last argument intersects with the clip already set, which keeps a partly
        // scrolled pill inside its area.
        painter->PushClipRect(ui::min(rect), {fill_right, rect.bottom}, true);
        painter->AddRectFilled(ui::min(rect), ui::max(rect), with_alpha(app_ink(entry, palette), 110), r);
        painter->PopClipRect();
    }

    // With one row, break_anywhere lets a long text run up to the edge before its "…"; otherwise
    // it would be cut back to the last white space. The 16 points leave 8 on either side, as the
    // text is centred.
    const ui::TextLayout text =
        ui::layout({progress.text,
                    {bold_font(12.5f), palette.text, 0},
                    {.max_width = ui::width(rect) - 16, .max_rows = 1, .break_anywhere = true}});
    const ImVec2 c = ui::center(rect);
    ui::paint(painter, {c.x - text.size.x / 2, c.y - text.size.y / 2}, text);
    // The name is the full text, even when the painted one was elided, and the value is the
    // clamped fraction rather than the raw one.
    ui::expose({.id = app_widget_id("progress", entry.id),
                .role = ui::Role::ProgressBar,
                .name = progress.text,
                .bounds = rect,
                .states = 0u,
                .value = f});
}

// ImGui closes popups by their level in the stack, so the level is looked up from the id first.
// Popups opened on top of this one close with it, and true hands focus back to the window beneath.
// An id that is not open changes nothing.
void close_popup(ImGuiID id) {
    const ImGuiContext& g = *GImGui;
    for (int level = 0; level < g.OpenPopupStack.Size; ++level) {
        if (g.OpenPopupStack[level].PopupId == id) {
            ImGui::ClosePopupToLevel(level, true);
            return;
        }
    }
}

// Below the button, or above it when there is no room below, inside the window.
void place_menu(ImGuiID menu_id, const ui::Rect& button) {
    char name[32];
    ImFormatString(name, IM_ARRAYSIZE(name), "##Popup_%08x", menu_id);  // BeginPopupEx's window name
    ImGuiWindow* window = ImGui::FindWindowByName(name);
    // A menu that was not shown in the last frame has no usable size yet, so it goes straight
    // below the button; from the next frame on it is placed by its measured size.
    if (!window || !window->WasActive) {
        ImGui::SetNextWindowPos({button.left, button.bottom});
        return;
    }
    const ImVec2 size = ImGui::CalcWindowNextAutoFitSize(window);
    // ImGui tries the last direction first. Resetting it makes below the first choice in every
    // frame, so a menu once put above does not stay there when room returns.
    window->AutoPosLastDirection = ImGuiDir_Down;
    const ImRect avoid(ui::min(button), ui::max(button));
    ImGui::SetNextWindowPos(ImGui::FindBestWindowPosForPopupEx(
        {button.left, button.bottom}, size, &window->AutoPosLastDirection, ImGui::GetPopupAllowedExtentRect(window),
        avoid, ImGuiPopupPositionPolicy_ComboBox));
}

void separator(float height) {
    // Position and width are read before Dummy moves the cursor; the line is then drawn halfway
    // down the space that Dummy reserved.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float w = ImGui::GetContentRegionAvail().x;
    ImGui::Dummy({w, height});
    const float y = std::floor(at.y + height / 2);
    ImGui::GetWindowDrawList()->AddLine({at.x, y + 0.5f}, {at.x + w, y + 0.5f}, ImGui::GetColorU32(ImGuiCol_Separator));
}

// The menu's items; the chosen one's action, if any.
std::optional<Action> menu_items(const LauncherApp& app, const AppEntry& entry) {
    std::optional<Action> chosen;
    for (MenuItem& item : more_menu(app, entry)) {
        // An empty label stands for a separator.
        if (item.label.empty()) separator(6);
        else {
            // Selectable closes the popup when clicked, so an item without an action just closes
            // the menu. The two calls after it refer to the last item and must follow it directly.
            if (ImGui::Selectable(item.label.c_str()) && item.action) chosen = std::move(item.action);
            ui::last_item_stop();
            ui::expose_last_item(ui::Role::MenuItem, item.label);
        }
    }
    return chosen;
}

}  // namespace

Color caption_color(const LauncherApp& app, const AppEntry& entry, CaptionColor color) {
    return color == CaptionColor::Dim ? app.palette.text_dim : app_ink(entry, app.palette);
}

ui::Rect draw_status_caption(ImDrawList* painter, const LauncherApp& app, const AppEntry& entry, AppStatus status,
                             float x, float y, Anchor anchor, float size, float spacing) {
    const Caption caption = status_caps(app, entry, status);
    return draw_caps(painter, x, y, anchor, caption.text, size, caption_color(app, entry, caption.color), spacing);
}

void draw_app_name(ImDrawList* painter, const Palette& palette, const AppEntry& entry, float x, float mid, float right,
                   ui::FontId font, bool hoverable) {
    const auto [base, accent] = entry.name_parts();
    // Only the height of the layout is used: one row, whatever its letters, is as high as the font
    // size. With mid 100 and size 20, top is 90.
    const float top = mid - ui::layout(std::string_view("Ag"), {font, 0, 0}, {}).size.y / 2;
    const ui::Rect first = draw_elided(painter, x, top, base, font, palette.text, right - x);
    // The accent part starts where the base part ended and gets the width that is left, so a long
    // base leaves it little or none.
    const ui::Rect rest =
        draw_elided(painter, first.right, top, accent, font, app_ink(entry, palette), right - first.right);
    // The tooltip appears when both parts at full width exceed the space, that is, when something
    // was elided. The name is passed as an argument, so a % in it is shown as it is.
    if (hoverable && ImGui::IsMouseHoveringRect({x, first.top}, {rest.right, first.bottom}) &&
        ui::text_width(base, font) + ui::text_width(accent, font) > right - x)
        ImGui::SetTooltip("%.*s", int(entry.name.size()), entry.name.data());
}

std::string status_text(const LauncherApp& app, const AppEntry& entry, AppStatus status) {
    const Release* latest = app.latest(entry);
    const InstalledApp* record = app.installed_app(entry.id);
    switch (status) {
        case AppStatus::ComingSoon: return std::string(app.t("Coming soon"));
        case AppStatus::Available: return std::string(app.t("Available to install"));
        case AppStatus::UpToDate: {
            std::string text(app.t("Installed \u00b7 up to date"));
            // The installed version goes first, then the latest release's; either pointer may be
            // null.
            const std::string version = record ? record->version : latest ? latest->version : std::string();
            // No stray "v" for an app without any version to show.
            if (!version.empty()) text += " \u00b7 v" + version;
            return text;
        }
        case AppStatus::UpdateAvailable:
            return std::string(app.t("Update available")) + " \u00b7 " + (record ? record->version : std::string()) +
                   " \u2192 " + (latest ? latest->version : std::string());
        case AppStatus::Busy:
            // The status may say Busy while no job is found for the entry; a bare "…" stands in
            // then.
            if (const Job* job = app.job_for(entry.id))
                return app.stage_text(job->kind, job->stage, job->done, job->total);
            return std::string(ui::kEllipsis);
    }
    return {};
}

void begin_app_item(const LauncherApp& app, const AppEntry& entry, const ui::Rect& rect, ui::Role role) {
    if (!ui::access_wanted()) return;
    // The list is a single focus stop, so an item counts as focused when the list has the focus
    // and app.focused names this entry.
    const bool ring = app.focused == entry.id && ui::has_focus(list_stop_id());
    // The group is still open on return, so that what is exposed next falls inside it; closing it
    // is left to the caller.
    ui::begin_group({.id = app_widget_id("item", entry.id),
                     .role = role,
                     .name = entry.name,
                     .bounds = rect,
                     .states = ring ? ui::state::kFocused | ui::state::kSelected : 0u,
                     .description = status_text(app, entry, status(app, entry))});
}

// The id of `what` in the current id stack seeds the hash of the app's id, so "more" and
// "more-menu" differ for one app, and "more" differs between apps.
ImGuiID app_widget_id(std::string_view what, std::string_view app_id) {
    // Hashed as raw bytes: ImHashStr would give "###" in an id a meaning.
    return ImHashData(app_id.data(), app_id.size(), ImGui::GetID(what.data(), what.data() + what.size()));
}

void hover_text(bool hovered, std::string_view text) {
    if (hovered && !text.empty()) ImGui::SetTooltip("%.*s", int(text.size()), text.data());
}

void main_button(LauncherApp& app, ImGuiID id, const ui::Rect& rect, const AppEntry& entry, bool large) {
    MainButton model = main_button_model(app, entry, large);
    if (model.progress) {
        progress_pill(app, rect, entry);
        return;
    }
    // pill() senses the primary button only.
    const ui::Response response = pill(id, rect, model.label, model.primary, model.enabled, app.palette);
    // This renames the entry that pill() has just exposed, so nothing else may be exposed in
    // between.
    if (ui::access_wanted() && !model.spoken.empty()) ui::access_last().name = model.spoken;
    if (response.clicked && model.on_click) app.actions.push_back(std::move(*model.on_click));
}

void more_button(LauncherApp& app, const ui::Rect& rect, const AppEntry& entry) {
    const ImGuiID button_id = app_widget_id("more", entry.id);
    const ImGuiID menu_id = app_widget_id("more-menu", entry.id);
    // Read before any click is handled: the code below relies on the state the menu had when the
    // call began.
    const bool menu_open = ImGui::IsPopupOpen(menu_id, ImGuiPopupFlags_None);

    // While another menu is open ImGui keeps the press for closing it; remember
    // the press so that its release still opens this menu.
    ImGuiStorage* storage = ImGui::GetStateStorage();
    // The press and its release fall in different frames, so the flag is kept in the window's
    // storage, under a key made from the button's id to keep entries apart.
    const ImGuiID pending_id = ImHashStr("pending", 0, button_id);
    // Without AllowWhenBlockedByPopup the window would not count as hovered while another menu is
    // open, and the press would be missed.
    const bool pointer_over = ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByPopup) &&
                              ImGui::IsMouseHoveringRect(ui::min(rect), ui::max(rect));
    bool open = false;
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && pointer_over && !menu_open &&
        ImGui::IsPopupOpen(0u, ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel))
        storage->SetBool(pending_id, true);
    // A release anywhere clears the flag, but the menu opens only if the pointer is still over the
    // button.
    if (storage->GetBool(pending_id) && ImGui::IsMouseReleased(ImGuiMouseButton_Left)) {
        storage->SetBool(pending_id, false);
        open = pointer_over;
    }

    const ui::Response response = ui::interact(button_id, rect);
    const Palette& palette = app.palette;
    ImDrawList* painter = ImGui::GetWindowDrawList();
    glass(painter, rect, pill_radius(rect), palette, response.hovered);
    const ImVec2 c = ui::center(rect);
    for (const float dx : {-5.0f, 0.0f, 5.0f}) painter->AddCircleFilled({c.x + dx, c.y}, 1.4f, palette.text);
    hover_text(response.hovered, fill(app.t("More actions for {name}"), {{"name", entry.name}}));
    if (ui::access_wanted())
        ui::expose({.id = button_id,
                    .role = ui::Role::Button,
                    .name = fill(app.t("More actions for {name}"), {{"name", entry.name}}),
                    .bounds = rect,
                    .states = menu_open ? ui::state::kExpanded : 0u});

    // A click toggles the menu. After closing it, `open` stays false, and the shortcut below is
    // skipped because menu_open still holds the earlier state.
    if (response.clicked) {
        if (menu_open) close_popup(menu_id);
        else
            open = true;
    }
    // Shift+F10 or the Menu key on the app that has the list's ring.
    if (!menu_open && app.focused == entry.id && ui::menu_requested(list_stop_id())) open = true;
    if (open) ImGui::OpenPopupEx(menu_id);
    // Leaving here also keeps the size and position set below from being applied to some other
    // window. A menu opened just above passes and is shown in this same frame.
    if (!ImGui::IsPopupOpen(menu_id, ImGuiPopupFlags_None)) return;

    // At least 210 points wide, or as wide as a wider button; the height follows the items.
    ImGui::SetNextWindowSizeConstraints({std::max(210.0f, ui::width(rect)), 0}, {FLT_MAX, FLT_MAX});
    place_menu(menu_id, rect);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {10, 6});
    std::optional<Action> chosen;
    // EndPopup belongs to a true result only, while the style variable is popped in both cases.
    // The group and the trap are closed in reverse order before the popup ends.
    if (ImGui::BeginPopupEx(menu_id, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar |
                                         ImGuiWindowFlags_NoSavedSettings)) {
        ui::begin_trap(menu_id, true);
        ui::begin_group({.id = menu_id,
                         .role = ui::Role::Menu,
                         .name = ui::access_wanted() ? fill(app.t("More actions for {name}"), {{"name", entry.name}})
                                                     : std::string(),
                         .bounds = {ImGui::GetWindowPos().x, ImGui::GetWindowPos().y,
                                    ImGui::GetWindowPos().x + ImGui::GetWindowWidth(),
                                    ImGui::GetWindowPos().y + ImGui::GetWindowHeight()}});
        chosen = menu_items(app, entry);
        ui::end_group();
        ui::end_trap();
        // Key repeat is ignored, so an Escape held down since before the menu opened does not
        // close it.
        if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) ImGui::CloseCurrentPopup();
        // Any click closes the menu, also one between its items.
        if (ImGui::IsWindowHovered() && ImGui::IsMouseReleased(ImGuiMouseButton_Left)) ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
    ImGui::PopStyleVar();
    // The choice is queued once the popup has ended and the style is restored.
    if (chosen) app.actions.push_back(std::move(*chosen));
}

}  // namespace ov

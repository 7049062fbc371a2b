/*
 * Supplies the frame that dialogs share: a centred modal window, a borderless overlay window, and
 * the buttons and labels placed inside them. A dialog calls modal in each frame with a body
 * callback; modal handles Escape and outside presses first, runs the body if the dialog is still
 * open, and returns whether it stays open. The open state is therefore kept twice, in ImGui's
 * popup stack and in the caller's own data, and the caller clears its part when modal returns
 * false.
 */
#include "views/dialogs/modal.h"

#include <imgui_internal.h>

#include "look/primitives.h"
#include "ui/access.h"
#include "ui/focus.h"
#include "ui/interact.h"

namespace ov {
namespace {

constexpr float kMargin = 24;
constexpr ImGuiWindowFlags kModalFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                         ImGuiWindowFlags_NoMove | ImGuiWindowFlags_AlwaysAutoResize |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar;

// ImGui paints the dim from the style when the frame ends and fades it in;
// the launcher's dim is plain black at alpha 100 from the first frame.
void fix_dim() {
    // Written straight into the style, since a pushed colour would be popped again before the
    // frame ends and the dim is painted.
    ImGui::GetStyle().Colors[ImGuiCol_ModalWindowDimBg] = ImVec4(0, 0, 0, 100 / 255.0f);
    ImGui::GetCurrentContext()->DimBgRatio = 1.0f;
}

// Without key repeat, so holding Escape closes a drop-down list but doesn't go on to close the
// dialog.
bool escape_pressed() { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false); }

// A press on the dimmed area. Pop-ups opened from the modal (a drop-down list)
// count as inside even where they reach past its box.
bool pressed_outside() {
    return ImGui::IsMouseClicked(ImGuiMouseButton_Left) &&
           !ImGui::IsWindowHovered(ImGuiHoveredFlags_RootAndChildWindows | ImGuiHoveredFlags_AllowWhenBlockedByPopup |
                                   ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
}

}  // namespace

bool modal(const char* name, std::string_view title, float content_width, const Palette& palette,
           const std::function<bool()>& body) {
    // Calling modal is all it takes to show a dialog. The check keeps later frames from opening
    // the popup again.
    if (!ImGui::IsPopupOpen(name)) ImGui::OpenPopup(name);
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // Set in every frame with the pivot in the middle, so the dialog stays centred when its
    // content, and with it the automatic height, changes.
    ImGui::SetNextWindowPos({display.x / 2, display.y / 2}, ImGuiCond_Always, {0.5f, 0.5f});
    ImGui::SetNextWindowContentSize({content_width, 0});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {kMargin, kMargin});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
    ImGui::PushStyleColor(ImGuiCol_PopupBg, palette.bg);
    ImGui::PushStyleColor(ImGuiCol_Border, palette.line);
    const bool begun = ImGui::BeginPopupModal(name, nullptr, kModalFlags);
    // Popped right after Begin, which has already used them: pop-ups opened by the body don't
    // inherit them, and the early return below leaves the stacks balanced.
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar(3);
    // EndPopup may only follow a Begin that returned true. The false result also makes the caller
    // drop its state.
    if (!begun) return false;
    fix_dim();

    bool open = true;
    if (escape_pressed()) {
        // Escape takes back the newest pop-up of the modal first.
        if (ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId))
            ImGui::ClosePopupToLevel(ImGui::GetCurrentContext()->BeginPopupStack.Size, true);
        else
            open = false;
    }
    if (open && pressed_outside()) open = false;
    ui::begin_trap(ImGui::GetID("modal-trap"));
    const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    ui::begin_group({.id = ImGui::GetID("dialog"),
                     .role = ui::Role::Dialog,
                     .name = std::string(title),
                     .bounds = {at.x, at.y, at.x + size.x, at.y + size.y},
                     .states = ui::state::kModal});
    // Skipped once Escape or an outside press has closed the dialog, so no button of the body can
    // act in that same frame.
    if (open) open = body();
    ui::end_group();
    ui::end_trap();
    // Has to come before EndPopup, because it closes the popup that is being built at that moment.
    if (!open) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    return open;
}

// Leaves the window open for the caller, who draws into it and must call ImGui::End.
void begin_overlay(const char* name, const ui::Rect& area) {
    ImGui::SetNextWindowPos(ui::min(area));
    ImGui::SetNextWindowSize({ui::width(area), ui::height(area)});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::Begin(name, nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollWithMouse |
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
    ImGui::PopStyleVar(2);
    // The window doesn't take focus when it appears, so it isn't raised by that; it is brought to
    // the front once, on its first frame.
    if (ImGui::IsWindowAppearing()) ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
}

// `r` is half the cross's width: 5 gives a cross of 10 by 10 points.
void draw_x(ImDrawList* painter, ImVec2 centre, float r, ImU32 colour) {
    const auto [x, y] = centre;
    painter->AddLine({x - r, y - r}, {x + r, y + r}, colour, 1.2f);
    painter->AddLine({x - r, y + r}, {x + r, y - r}, colour, 1.2f);
}

bool close_button(ImGuiID id, ImVec2 top_left, std::string_view tooltip, const Palette& palette) {
    const ui::Rect rect = ui::rect_at(top_left, {30, 30});
    const ui::Response response = ui::interact(id, rect);
    ui::tab_stop(id, rect);
    ui::expose({.id = id, .role = ui::Role::Button, .name = std::string(tooltip), .bounds = rect});
    ImDrawList* painter = ImGui::GetWindowDrawList();
    if (response.hovered) painter->AddRectFilled(ui::min(rect), ui::max(rect), palette.bg_hover);
    draw_x(painter, ui::center(rect), 5, palette.text);
    // The length is passed along because a string_view need not end in a zero.
    if (response.hovered) ImGui::SetTooltip("%.*s", static_cast<int>(tooltip.size()), tooltip.data());
    return response.clicked;
}

ButtonRow button_row(std::string_view cancel, std::string_view confirm, const Palette& palette, bool confirm_enabled) {
    const ImVec2 top = ImGui::GetCursorScreenPos();
    const float right = top.x + ImGui::GetContentRegionAvail().x;
    // Reserves the row before the buttons are placed by absolute position, so the dialog's
    // automatic height includes them.
    ImGui::Dummy({right - top.x, 34});
    const float bottom = top.y + 34;
    ButtonRow row;
    // Counted from the right edge: 140 for each button and 8 between them make 288. Content
    // narrower than that would push "cancel" past the left edge.
    const ui::Rect cancel_rect{right - 288, top.y, right - 148, bottom};
    const ui::Rect confirm_rect{right - 140, top.y, right, bottom};
    row.cancel = button(ImGui::GetID("cancel"), cancel_rect, cancel, ButtonKind::Outline, palette).clicked;
    ui::tab_stop(ImGui::GetID("cancel"), cancel_rect);
    row.confirm =
        button(ImGui::GetID("confirm"), confirm_rect, confirm, ButtonKind::Solid, palette, confirm_enabled).clicked;
    // A disabled button gets no tab stop, so the keyboard passes over it.
    if (confirm_enabled) ui::tab_stop(ImGui::GetID("confirm"), confirm_rect);
    return row;
}

void wrapped_label(std::string_view text, ui::FontId font, ImU32 colour) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    // Labels quote catalog names and paths, which can be any length: a cap keeps the
    // dialog on screen and the frame cheap.
    constexpr int kMaxRows = 8;
    const ui::Rect used = draw_wrapped(ImGui::GetWindowDrawList(), at.x, at.y, text, font, colour, width, kMaxRows);
    // Painting doesn't move the cursor; this takes the space actually used, so the next item
    // starts below the last row.
    ImGui::Dummy({ui::width(used), ui::height(used)});
}

}  // namespace ov

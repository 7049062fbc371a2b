#pragma once
// The modal frame shared by the settings window and the small dialogs, and the
// pieces they have in common: the close cross, the close button and the
// Cancel/confirm button row.

#include <imgui.h>

#include <functional>
#include <string_view>

#include "base/palette.h"
#include "ui/frame.h"
#include "ui/text.h"

namespace ov {

// Draws `body` in a modal window named `name` (an ImGui window name such as
// "##settings"): the screen behind dimmed with black at alpha 100, a flat `bg`
// box with a 1-point `line` border and 24 points of margin, centred, with
// `content_width` points of content. `body` returns false to close it.
// A click outside the box, or Escape while no pop-up of the modal is open,
// closes it before `body` runs; Escape with a pop-up open closes the pop-up.
// Returns whether the modal is still open; the caller then clears its flag.
// `title` names the dialog to a screen reader.
bool modal(const char* name, std::string_view title, float content_width, const Palette& palette,
           const std::function<bool()>& body);

// Begins a window of its own named `name` over `area`: no padding, border,
// background, scrolling or navigation, so it keeps above the views' scroll regions,
// and brought to the front when it appears. The caller ends it with ImGui::End().
void begin_overlay(const char* name, const ui::Rect& area);

// Two strokes 1.2 points wide from (x − r, y − r) to (x + r, y + r) and from
// (x − r, y + r) to (x + r, y − r).
void draw_x(ImDrawList* painter, ImVec2 centre, float r, ImU32 colour);

// A 30 by 30 button with a cross, filled with `bg_hover` when hovered, with the
// tooltip "Close (Esc)" (already translated: `tooltip`). Returns whether clicked.
bool close_button(ImGuiID id, ImVec2 top_left, std::string_view tooltip, const Palette& palette);

struct ButtonRow {
    bool cancel = false;
    bool confirm = false;
};

// A 34-point row over the available width: `cancel` (Outline) and `confirm`
// (Solid), each 140 wide and 8 apart, against the right edge.
ButtonRow button_row(std::string_view cancel, std::string_view confirm, const Palette& palette,
                     bool confirm_enabled = true);

// `text` wrapped to the available width in `font` and `colour`, as one item.
void wrapped_label(std::string_view text, ui::FontId font, ImU32 colour);

}  // namespace ov

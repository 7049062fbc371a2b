#pragma once
// The launcher without a mouse. The list of apps is one stop of the keyboard's tab order
// (it comes right after the search box): inside it the arrow keys move the ring over the
// cards or rows, Enter opens the app's details, Space does what its main button does and
// Shift+F10 or the Menu key opens its "⋯" menu. Ctrl+F, or typing while no text entry has
// the keyboard, goes to the search box.

#include <imgui.h>

#include <string_view>

#include "ui/frame.h"

namespace ov {

struct LauncherApp;

// The list's stop and the search box's entry, as the tab order knows them.
ImGuiID list_stop_id();
ImGuiID search_stop_id();

// Reads this frame's keys; called before the title bar and the list are drawn.
void handle_list_keys(LauncherApp& app, const ui::Frame& frame);

// Registers the list as a stop over `area`; called by the view that draws it.
void list_stop(const ui::Rect& area);

// Whether the ring is shown on app `id`'s card or row.
bool list_ring_on(const LauncherApp& app, std::string_view id);

// The ring around the focused card or row.
void draw_focus_ring(const LauncherApp& app, const ui::Rect& rect, float rounding);

}  // namespace ov

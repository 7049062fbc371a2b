#pragma once
// The launcher without a mouse: Ctrl+F or typing goes to the search box, Tab and
// the arrow keys move a focus ring over the cards or rows, Enter opens the
// focused app's details and Space does what its main button does.

#include "ui/frame.h"

namespace ov {

struct LauncherApp;

// Reads this frame's keys; called before the title bar and the list are drawn.
void handle_list_keys(LauncherApp& app, const ui::Frame& frame);

// The ring around the focused card or row.
void draw_focus_ring(const LauncherApp& app, const ui::Rect& rect, float rounding);

}  // namespace ov

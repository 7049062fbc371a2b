#pragma once
// The views drawn each frame. They read the application object and queue actions;
// only the presentation choices their comments name are changed in place.

#include "ui/frame.h"

namespace ov {

struct LauncherApp;

// Title bar (top 48 points): mark, search, sort, check, view switch, update all,
// settings and window buttons. Window commands go to `frame`.
void draw_title_bar(LauncherApp& app, ui::Frame& frame, const ui::Rect& rect);
// Footer (bottom 34 points): check status, version and the catalog link.
void draw_footer(LauncherApp& app, const ui::Rect& rect);
// The cards or the table between title bar and footer.
void draw_list_area(LauncherApp& app, const ui::Rect& rect);
// The details drawer over the right side, and the picture viewer above it.
void draw_details(LauncherApp& app, const ui::Rect& screen);
void draw_picture_viewer(LauncherApp& app, const ui::Rect& screen);
// Modal windows, each drawn only while open.
void draw_uninstall_dialog(LauncherApp& app);
void draw_flags_dialog(LauncherApp& app);
void draw_settings_window(LauncherApp& app);
// The newest toasts in the bottom-right corner; expired ones are dropped first.
void draw_toasts(LauncherApp& app, const ui::Rect& screen);
// The resize bands along the edges while the window is not maximized.
void handle_window_edges(LauncherApp& app, ui::Frame& frame, const ui::Rect& screen);

}  // namespace ov

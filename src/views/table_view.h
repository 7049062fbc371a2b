#pragma once
// The table presentation: sortable headers and one row per app.

#include "ui/frame.h"

namespace ov {

struct LauncherApp;

void draw_table(LauncherApp& app, const ui::Rect& area);

}  // namespace ov

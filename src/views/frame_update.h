#pragma once
// One frame of the launcher, in its fixed order.

#include "ui/frame.h"

namespace ov {

struct LauncherApp;

// Before the views: the screenshot step, the palette and the engine's time steps.
void steps_before_views(LauncherApp& app, ui::Frame& frame);
// The keys the window takes, then every view back to front. Views only queue
// actions; nothing queued is carried out here.
void draw_views(LauncherApp& app, ui::Frame& frame);
// After the views: the queued actions, saving, the next repaint and the desktop
// notifications for the shell.
void steps_after_views(LauncherApp& app, ui::Frame& frame);

// Runs inside the toolkit's frame: the three steps above, in order.
void update(LauncherApp& app, ui::Frame& frame);

}  // namespace ov

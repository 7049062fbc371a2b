#pragma once
// One frame of the launcher, in its fixed order.

#include "ui/frame.h"

namespace ov {

struct LauncherApp;

// Runs inside the toolkit's frame: time steps, drawing, the queued actions,
// saving, and the next repaint.
void update(LauncherApp& app, ui::Frame& frame);

}  // namespace ov

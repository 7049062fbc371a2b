#pragma once
// The bar that tells that the feed in use is past its expires time: it is still shown,
// but installs and updates from it wait until its publisher renews it.

#include "ui/frame.h"

namespace ov {

struct LauncherApp;

// Draws the bar at the top of `area` while the feed is out of date, and returns what is
// left of `area` below it (all of it otherwise).
ui::Rect draw_feed_expired_bar(LauncherApp& app, const ui::Rect& area);

}  // namespace ov

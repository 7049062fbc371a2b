#pragma once
// The bar that tells why the user's catalog is not shown: under the title bar from
// the first frame, until a later load of the catalog succeeds.

#include "ui/frame.h"

namespace ov {

struct LauncherApp;

// Draws the bar at the top of `area` while the catalog has an error, and returns
// what is left of `area` below it (all of it when there is no error).
ui::Rect draw_catalog_error_bar(LauncherApp& app, const ui::Rect& area);

}  // namespace ov

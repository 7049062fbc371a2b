#pragma once
// The cards presentation: the large card, the side grid and the dock.

#include "ui/frame.h"

namespace ov {

struct LauncherApp;

void draw_cards(LauncherApp& app, const ui::Rect& area);

}  // namespace ov

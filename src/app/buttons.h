#pragma once
// The main button and the "more" button with its menu, the same wherever an app is shown.

#include <imgui.h>

#include "ui/frame.h"

namespace ov {

struct LauncherApp;
struct AppEntry;

// Install, Open, Update, a progress pill or a disabled "Coming soon"; a click queues its action.
void main_button(LauncherApp& app, ImGuiID id, const ui::Rect& rect, const AppEntry& entry, bool large);
// The pill with three dots; toggles the app's menu and queues the chosen item's action.
void more_button(LauncherApp& app, const ui::Rect& rect, const AppEntry& entry);

}  // namespace ov

#pragma once
// The main button and the "more" button with its menu, the same wherever an app is shown.

#include <imgui.h>

#include <string_view>

#include "app/controls.h"
#include "app/list_model.h"
#include "theme/primitives.h"
#include "ui/frame.h"

namespace ov {

struct LauncherApp;
struct AppEntry;

// Install, Open, Update, a progress pill or a disabled "Coming soon"; a click queues its action.
void main_button(LauncherApp& app, ImGuiID id, const ui::Rect& rect, const AppEntry& entry, bool large);
// The pill with three dots; toggles the app's menu and queues the chosen item's action.
void more_button(LauncherApp& app, const ui::Rect& rect, const AppEntry& entry);

// The colour a status caption is drawn in: the app ink, or text_dim.
ui::Color caption_color(const LauncherApp& app, const AppEntry& entry, CaptionColor color);
// The status caption (status_caps) in capitals and its colour, placed by `anchor`.
ui::Rect draw_status_caption(ImDrawList* painter, const LauncherApp& app, const AppEntry& entry, AppStatus status,
                             float x, float y, Anchor anchor, float size, float spacing);

// A widget id for the app `app_id`, stable across frames: `what` names the widget.
ImGuiID app_widget_id(std::string_view what, std::string_view app_id);

// Shows `text` beside the pointer while `hovered`.
void hover_text(bool hovered, std::string_view text);

}  // namespace ov

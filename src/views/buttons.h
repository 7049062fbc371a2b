#pragma once
// The main button and the "more" button with its menu, the same wherever an app is shown.

#include <imgui.h>

#include <string_view>

#include "engine/controls.h"
#include "engine/list_model.h"
#include "look/primitives.h"
#include "ui/access.h"
#include "ui/frame.h"

namespace ov {

struct LauncherApp;
struct AppEntry;

// Install, Open, Update, a progress pill or a disabled "Coming soon"; a click queues its action.
void main_button(LauncherApp& app, ImGuiID id, const ui::Rect& rect, const AppEntry& entry, bool large);
// The pill with three dots; toggles the app's menu and queues the chosen item's action.
void more_button(LauncherApp& app, const ui::Rect& rect, const AppEntry& entry);

// The colour a status caption is drawn in: the app ink, or text_dim.
Color caption_color(const LauncherApp& app, const AppEntry& entry, CaptionColor color);
// The status caption (status_caps) in capitals and its colour, placed by `anchor`.
ui::Rect draw_status_caption(ImDrawList* painter, const LauncherApp& app, const AppEntry& entry, AppStatus status,
                             float x, float y, Anchor anchor, float size, float spacing);

// The app's name on one line ending at `right`, vertically centred on `mid`: the base
// part in `text`, the accent part in the app ink, each cut with "…" where room runs
// out; while `hoverable` and the name is cut, its hover text shows it whole.
void draw_app_name(ImDrawList* painter, const Palette& palette, const AppEntry& entry, float x, float mid, float right,
                   ui::FontId font, bool hoverable);

// The app's status in words, as the table's Status column shows it: "Installed · up to
// date · v1.2", "Available to install", the stage of a running job...
std::string status_text(const LauncherApp& app, const AppEntry& entry, AppStatus status);

// What a screen reader is told of an app's card or row, holding its buttons until
// ui::end_group(): its name, its status in words and whether it has the list's ring.
void begin_app_item(const LauncherApp& app, const AppEntry& entry, const ui::Rect& rect, ui::Role role);

// A widget id for the app `app_id`, stable across frames: `what` names the widget.
ImGuiID app_widget_id(std::string_view what, std::string_view app_id);

// Shows `text` beside the pointer while `hovered`.
void hover_text(bool hovered, std::string_view text);

}  // namespace ov

#pragma once
// The changes the views make to the settings in place, while drawing: the
// presentation choices (view, sort order) and the settings window's controls.
// Each also marks the settings to be written after the frame.

#include <functional>

#include "store/settings.h"

namespace ov {

struct LauncherApp;

// The view switch and the cards view's "Show as list" tile.
void set_view(LauncherApp& app, View view);
// The sort menu's choice: that order, not reversed.
void sort_by(LauncherApp& app, SortKey key);
// A click on a table column's header: sorts by it, or reverses the order when it
// already does (the App column flips between A–Z and Z–A).
void sort_by_column(LauncherApp& app, SortKey column);
// True when the list is sorted by the column whose header sorts by `column`.
bool column_active(const Settings& settings, SortKey column);
// Runs `edit` on the settings (the settings window binds its controls to them);
// they are written when the edit changed anything.
void edit_settings(LauncherApp& app, const std::function<void(Settings&)>& edit);

}  // namespace ov

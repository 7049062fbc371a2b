/*
 * Changes the settings held in the app and raises `settings_dirty` for the later save; no file is
 * written here.
 */
#include "engine/settings_edits.h"

#include <string>

#include "engine/launcher_app.h"

namespace ov {

void set_view(LauncherApp& app, View view) {
    if (app.settings.view == view) return;
    app.settings.view = view;
    app.settings_dirty = true;
}

void sort_by(LauncherApp& app, SortKey key) {
    app.settings.sort = key;
    app.settings.sort_descending = false;
    app.settings_dirty = true;
}

void sort_by_column(LauncherApp& app, SortKey column) {
    Settings& s = app.settings;
    if (column == SortKey::NameAz) {
        // The name order reverses through its own key, and `sort_descending` stays as it was
        // because the list model ignores it for both name orders.
        s.sort = s.sort == SortKey::NameAz ? SortKey::NameZa : SortKey::NameAz;
    } else if (s.sort == column) {
        s.sort_descending = !s.sort_descending;
    } else {
        s.sort = column;
        s.sort_descending = false;
    }
    app.settings_dirty = true;
}

bool column_active(const Settings& settings, SortKey column) {
    return settings.sort == column || (column == SortKey::NameAz && settings.sort == SortKey::NameZa);
}

void edit_settings(LauncherApp& app, const std::function<void(Settings&)>& edit) {
    // The text before and after is compared because `edit` does not report whether it changed
    // anything; drawing the controls untouched then causes no save.
    const std::string before = settings_to_compact_json(app.settings);
    edit(app.settings);
    if (settings_to_compact_json(app.settings) != before) app.settings_dirty = true;
}

}  // namespace ov

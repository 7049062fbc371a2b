#pragma once
// Entries of installed apps in the desktop's application menu.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace ov::platform {

namespace fs = std::filesystem;

// A program of an installed app, shown in the desktop's application menu.
struct MenuEntry {
    std::string id;    // app id; only letters, digits, "-" and "_" reach the file name
    std::string name;  // shown in the menu
    std::string comment;
    fs::path folder;   // the app's install folder
    fs::path program;  // must lie inside `folder`
    std::vector<std::string> args;
    std::string icon_png;  // PNG bytes; empty: no icon
};

// Where the entry of app `id` is written: $XDG_DATA_HOME/applications/suiteov-<id>.desktop
// on Linux; on Windows the Start-menu folder whose shortcuts bear the apps' names.
fs::path menu_entry_path(std::string_view id);
// Writes or replaces the entry and its icon. Refuses a program outside the folder.
Status add_menu_entry(const MenuEntry& entry);
// Removes the entry of app `id`, installed in `folder`, and its icon; nothing to do
// when there is none.
void remove_menu_entry(std::string_view id, const fs::path& folder);

}  // namespace ov::platform

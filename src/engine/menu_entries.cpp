// Menu entries for apps the launcher unpacked: the desktop's menu shows them like any
// installed program until they are uninstalled.
#include <string>
#include <vector>

#include "base/ascii.h"
#include "engine/launcher_app.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/menu.h"
#include "platform/process.h"
#include "store/values.h"

namespace ov {

void update_menu_entry(const LauncherApp& app, const AppEntry& entry, const std::filesystem::path& folder) {
    // A program the catalog names counts only inside the folder; else what opening finds.
    std::optional<std::filesystem::path> program;
    const std::string profile = platform::env("USERPROFILE").value_or("");
    if (!entry.program.empty()) {
        const auto named = platform::path_from_utf8(replace_all(entry.program, "%USERPROFILE%", profile));
        const auto full = named.is_absolute() ? named : folder / named;
        if (platform::path_exists(full)) program = full;
    }
    if (!program) program = find_program(folder);
    // A Windows program would be a menu entry that does nothing here.
    if (program && !platform::runs_windows_programs() &&
        ascii_lower(platform::path_to_utf8(program->extension())) == ".exe")
        program.reset();
    if (!program) {
        platform::remove_menu_entry(entry.id, folder);
        return;
    }
    platform::MenuEntry menu;
    menu.id = entry.id;
    menu.name = entry.name;
    menu.comment = entry.tagline;
    menu.folder = folder;
    menu.program = *program;
    for (const std::string& arg : entry.program_args) menu.args.push_back(replace_all(arg, "%USERPROFILE%", profile));
    // The launch options, as Open passes them; a line Open would refuse adds none.
    if (const auto it = app.settings.launch_flags.find(entry.id); it != app.settings.launch_flags.end()) {
        if (auto flags = split_flags(it->second)) menu.args.insert(menu.args.end(), flags->begin(), flags->end());
    }
    if (app.menu_icon) menu.icon_png = app.menu_icon(entry);
    // Refused (a program outside the folder) or not written: the app still opens from here.
    if (!platform::add_menu_entry(menu)) platform::remove_menu_entry(entry.id, folder);
}

}  // namespace ov

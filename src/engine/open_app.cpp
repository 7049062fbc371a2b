// Opening an installed app or the program its catalog entry names.
#include <algorithm>
#include <vector>

#include "base/ascii.h"
#include "engine/launcher_app.h"
#include "i18n/translate.h"
#include "jobs/safe_names.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"
#include "store/values.h"

namespace ov {
namespace {

// An app's own program in its folder: a .exe, or on Linux an executable file without
// extension or an AppImage. Installers and uninstallers are never picked.
bool is_app_program(const platform::DirEntry& entry) {
    const std::string name = ascii_lower(platform::path_to_utf8(entry.path.filename()));
    if (name.find("unins") != std::string::npos || name.find("setup") != std::string::npos) return false;
    const std::string ext = ascii_lower(platform::path_to_utf8(entry.path.extension()));
    if (ext == ".exe") return true;
    // Only POSIX systems mark files executable.
    return entry.is_executable && (ext.empty() || ext == ".appimage");
}

}  // namespace

// Depth-first search of the installation folder and two levels below it; the files of
// the folder being listed come before anything in its sub-folders.
std::optional<std::filesystem::path> find_program(const std::filesystem::path& root) {
    std::vector<std::pair<std::filesystem::path, int>> stack{{root, 0}};
    while (!stack.empty()) {
        auto [folder, depth] = std::move(stack.back());
        stack.pop_back();
        auto entries = platform::list_dir(folder);
        if (!entries) continue;
        for (const platform::DirEntry& entry : *entries) {
            if (entry.is_dir) {
                if (depth < 2) stack.emplace_back(entry.path, depth + 1);
            } else if (is_app_program(entry)) {
                return entry.path;
            }
        }
    }
    return std::nullopt;
}

namespace {

// Whether `path`, links resolved, still lies below `folder`: a link inside the folder
// may point anywhere.
bool lies_inside_resolved(const std::filesystem::path& path, const std::filesystem::path& folder) {
    std::error_code ec;
    const auto real_path = std::filesystem::weakly_canonical(path, ec);
    if (ec) return false;
    const auto real_folder = std::filesystem::weakly_canonical(folder, ec);
    return !ec && is_strictly_inside(real_path, real_folder);
}

// A program only Windows starts: a path with backslashes, or a Windows program or script by its extension.
bool looks_like_windows_program(std::string_view program) {
    if (program.find('\\') != std::string_view::npos) return true;
    const std::string name = ascii_lower(program);
    for (const std::string_view ext : {".exe", ".bat", ".cmd", ".com", ".vbs", ".ps1", ".msi"})
        if (name.ends_with(ext)) return true;
    return false;
}

// Said where Windows programs do not start: on Linux, the launcher's other system.
std::string not_available(const LauncherApp& app, std::string_view name) {
    return fill(app.t("{name} is not available for Linux"), {{"name", name}});
}

}  // namespace

void LauncherApp::open_app(std::string_view id) {
    const AppEntry* app = find_app(id);
    if (!app) return;
    settings.launches[app->id] += 1;
    settings_dirty = true;
    const std::string& name = app->name;

    const auto flags_it = settings.launch_flags.find(app->id);
    const auto flags = split_flags(flags_it == settings.launch_flags.end() ? std::string_view() : flags_it->second);
    if (!flags) {
        toast(fill(t("{name} wasn't opened: a quote in its launch options isn't closed."), {{"name", name}}));
        return;
    }
    const std::string profile = platform::env("USERPROFILE").value_or("");
    std::vector<std::string> args;
    for (const std::string& arg : app->program_args) args.push_back(replace_all(arg, "%USERPROFILE%", profile));
    args.insert(args.end(), flags->begin(), flags->end());

    std::string program = replace_all(app->program, "%USERPROFILE%", profile);
    if (app->from_feed) {
        // A feed's app opens only what it installed: its program, relative to its own folder.
        const InstalledApp* record = installed_app(app->id);
        if (!record || record->path.empty()) {
            toast(fill(t("{name} isn't installed yet; install it, then open it."), {{"name", name}}));
            return;
        }
        if (!app->program.empty()) {
            const auto folder = platform::path_from_utf8(record->path);
            const auto named = platform::path_from_utf8(app->program);
            const auto full = folder / named;
            if (named.has_root_path() || !is_strictly_inside(full, folder) || !lies_inside_resolved(full, folder)) {
                toast(fill(t("{name} wasn't opened: the feed names a program outside the app's install folder; "
                             "tell the feed's publisher."),
                           {{"name", name}}));
                return;
            }
            program = platform::path_to_utf8(full);
        }
    }
    if (program.empty()) {
        const InstalledApp* record = installed_app(app->id);
        std::optional<std::filesystem::path> found;
        if (record && !record->path.empty()) found = find_program(platform::path_from_utf8(record->path));
        if (!found) {
            toast(fill(t("{name} is an example app: there is nothing to open yet."), {{"name", name}}));
            return;
        }
        program = platform::path_to_utf8(*found);
    }
    const bool windows_program = looks_like_windows_program(program);
    if (program.find('\\') != std::string::npos && ascii_lower(program).ends_with(".exe") &&
        !platform::path_exists(platform::path_from_utf8(program))) {
        if (!platform::runs_windows_programs()) {
            toast(not_available(*this, name));
            return;
        }
        // Shown the same in both languages.
        toast(name + " todavía no está compilado: corre construir.ps1 en su carpeta.");
        return;
    }
    if (auto started = platform::start_detached(program, args); !started) {
        // A Windows program elsewhere fails with a file error that would not tell why.
        if (windows_program && !platform::runs_windows_programs()) {
            toast(not_available(*this, name));
            return;
        }
        toast(
            fill(t("{name} couldn't be opened: {e}"), {{"name", name}, {"e", system_text(spanish, started.error())}}));
        return;
    }
    toast(fill(t("{name} was opened"), {{"name", name}}));
}

}  // namespace ov

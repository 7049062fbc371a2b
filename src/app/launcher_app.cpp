/*
 * Builds the launcher's starting state from the files on disk and gives the other code its texts,
 * messages and app lookup. A start reads the settings and the installed record, brings the catalog
 * file up to date, loads it and passes it on to be joined with the last feed taken. Example
 * records, clock marks and presets follow, since they build on what was loaded. When a screenshot
 * path is given, the catalog file is left as it is and nothing is marked for saving.
 */
#include "app/launcher_app.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/unicode.h"
#include "catalog/default_catalog.h"
#include "i18n/translate.h"
#include "store/values.h"

namespace ov {
namespace {

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Adds example records only while nothing is installed. The flag is kept in the settings, so
// examples the user has removed do not come back at the next start.
void seed_example_apps(LauncherApp& app) {
    if (app.settings.seeded_demo || !app.installed.apps.empty()) return;
    const std::int64_t at = now(app.clock);
    for (const ExampleApp& example : example_apps()) {
        InstalledApp record;
        record.version = std::string(example.version);
        record.installed_at = at;
        record.kind = "demo";
        record.demo = true;
        app.installed.apps[std::string(example.id)] = std::move(record);
    }
    app.settings.seeded_demo = true;
}

}  // namespace

// Writes the built-in catalog if there is none, then carries an older one forward. The whole-file
// replacements judge the text as first read, while the two line replacements read the file again,
// so that they work on what an earlier step wrote and do not undo it.
void create_or_migrate_catalog(const Paths& paths) {
    const auto file = paths.catalog();
    const std::string_view fresh = default_catalog_text();
    if (!platform::path_exists(file)) {
        (void)platform::create_dirs(paths.roaming);
        (void)platform::write_file(file, fresh);
    }
    auto original = platform::read_file(file);
    // The loader takes a file that is not UTF-8 as unreadable; it is the user's to mend.
    if (!original || !is_valid_utf8(*original)) return;
    const std::string& text = *original;

    // A catalog from the time when only the example apps were listed.
    if (contains(text, R"(id = "willow")") && !contains(text, R"(id = "heron")"))
        (void)platform::write_file(file, fresh);

    if (auto t1 = platform::read_file(file); t1 && contains(*t1, old_heron_website_line))
        (void)platform::write_file(file, replace_all(*t1, old_heron_website_line, heron_website_line));

    if (auto t2 = platform::read_file(file); t2 && contains(*t2, old_website_host))
        (void)platform::write_file(file, replace_all(*t2, old_website_root, website_root));

    // A catalog whose fifth suite app has no program yet.
    if (contains(text, R"(id = "plover")") && !contains(text, "plover-desk.exe"))
        (void)platform::write_file(file, fresh);
}

LoadedCatalog load_catalog(const Paths& paths) {
    // A file that cannot be read as text counts as missing: the built-in catalog, no error.
    auto read = platform::read_file(paths.catalog());
    std::string text = read && is_valid_utf8(*read) ? std::move(read).value() : std::string(default_catalog_text());
    auto parsed = parse_catalog(text);
    // A catalog that parses is used whole, with its feed. One that does not gives way to the
    // built-in apps, without a feed, and its error is passed along to be shown; if even those
    // fail, the list is empty.
    if (parsed) return {std::move(parsed->apps), std::nullopt, std::move(parsed->feed)};
    auto fallback = parse_catalog(default_catalog_text());
    if (fallback) return {std::move(fallback->apps), parsed.error(), std::nullopt};
    return {{}, parsed.error(), std::nullopt};
}

// Reads items separated by commas, each a bare word or key:value, and ignores those it does not
// know. In "table,details:heron" the first comma is at 5, so the next item starts at 6; no comma
// follows, so it runs to the end at 19, and `begin` becomes 20, which ends the loop. An empty text
// gives one empty item that matches nothing.
void apply_presets(LauncherApp& app, std::string_view presets) {
    size_t begin = 0;
    while (begin <= presets.size()) {
        const size_t comma = std::min(presets.find(',', begin), presets.size());
        const std::string_view item = presets.substr(begin, comma - begin);
        begin = comma + 1;
        // Only the first colon splits, so a value may hold further ones.
        if (const size_t colon = item.find(':'); colon != std::string_view::npos) {
            const std::string_view key = item.substr(0, colon);
            const std::string_view value = item.substr(colon + 1);
            if (key == "theme" && value == "dark") app.settings.theme = Theme::Dark;
            else if (key == "details") app.details = std::string(value);
            else if (key == "install") app.actions.push_back(action::Install{std::string(value), std::nullopt});
        } else if (item == "table") {
            app.settings.view = View::Table;
        } else if (item == "settings") {
            app.settings_open = true;
        }
    }
}

LauncherApp LauncherApp::make(std::optional<std::filesystem::path> screenshot_path,
                              std::optional<std::string> open_presets, platform::Clock clock) {
    LauncherApp app;
    app.clock = std::move(clock);
    app.screenshot_path = std::move(screenshot_path);
    app.paths = Paths::make();
    app.settings = load_settings(app.paths.settings());
    app.installed = load_installed(app.paths.installed());
    // Comes before the load, so that a first start reads the file it has just made.
    if (!app.screenshot_path) create_or_migrate_catalog(app.paths);
    LoadedCatalog loaded = load_catalog(app.paths);
    app.catalog_error = std::move(loaded.error);
    use_catalog(app, std::move(loaded.apps), std::move(loaded.feed));
    seed_example_apps(app);
    app.spanish = resolve(app.settings.language);
    // The first frame measures its time step from here.
    app.last_frame = app.clock.monotonic();
    const bool persist = !app.screenshot_path;
    // Marked even if nothing changed, so the first finished frame writes both files, including the
    // seeded examples.
    app.settings_dirty = persist;
    app.installed_dirty = persist;
    // With no earlier check, one is taken to have happened 600 seconds ago, because a frame starts
    // no timed check without this value. An interval of 3600 seconds would then be due 3000
    // seconds from now.
    if (!app.settings.last_check) app.settings.last_check = now(app.clock) - 600;
    // Last, so that presets win over the loaded settings.
    if (open_presets) apply_presets(app, *open_presets);
    return app;
}

// Follows `spanish`, which is set anew in each frame, so a changed language shows without a
// restart.
std::string_view LauncherApp::t(std::string_view key) const { return tr(spanish, key); }

void LauncherApp::toast(std::string text) { toasts.push_back({std::move(text), clock.monotonic() + kToastLife}); }

void LauncherApp::announce(std::string text) {
    // The text is copied into the notice here, as the toast below takes it over. The toast is
    // shown in either case.
    if (window_away && settings.notify && !screenshot_path) notices.push_back({text, std::string(t("Show Suite OV"))});
    toast(std::move(text));
}

// Returns the first match, or null if there is none. The pointer goes into `apps` and must not be
// kept: a newly taken feed replaces that list.
const AppEntry* LauncherApp::find_app(std::string_view id) const {
    const auto it = std::find_if(apps.begin(), apps.end(), [&](const AppEntry& a) { return a.id == id; });
    return it == apps.end() ? nullptr : &*it;
}

}  // namespace ov

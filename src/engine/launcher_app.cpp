#include "engine/launcher_app.h"

#include <algorithm>
#include <memory>
#include <random>

#include "base/ascii.h"
#include "base/unicode.h"
#include "catalog/default_catalog.h"
#include "i18n/translate.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "store/json_file.h"
#include "store/values.h"

namespace ov {
namespace {

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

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

// A file that did not read whole is never written over: a damaged one is first kept
// under another name, one the system would not read stays as it is for this run.
// Returns whether the launcher may save the file.
bool keep_what_did_not_read(LauncherApp& app, const std::filesystem::path& file, FileState state,
                            const std::string& bytes, const std::string& error, std::string_view damaged_text) {
    if (state == FileState::Whole || state == FileState::Missing) return true;
    const std::string name = platform::path_to_utf8(file);
    if (state == FileState::Damaged) {
        if (const auto copy = json_file::keep_unreadable(file, bytes, now(app.clock))) {
            app.toast(fill(app.t(damaged_text), {{"file", name}, {"copy", platform::path_to_utf8(copy->filename())}}));
            return true;
        }
    }
    std::string text = fill(app.t("{file} could not be read, so Suite OV leaves it as it is until the next start; "
                                  "check the file and its permissions"),
                            {{"file", name}});
    if (!error.empty()) text += " (" + system_text(app.spanish, error) + ")";
    app.toast(std::move(text));
    return false;
}

}  // namespace

void create_or_migrate_catalog(const Paths& paths) {
    const auto file = paths.catalog();
    const std::string_view fresh = default_catalog_text();
    // Written whole or not at all, like every rewrite below: a kill never leaves half a catalog.
    if (!platform::path_exists(file)) (void)platform::replace_file(file, fresh);
    auto original = platform::read_file(file);
    // The loader takes a file that is not UTF-8 as unreadable; it is the user's to mend.
    if (!original || !is_valid_utf8(*original)) return;
    const std::string& text = *original;

    // A catalog from the time when only the example apps were listed.
    if (contains(text, R"(id = "willow")") && !contains(text, R"(id = "heron")"))
        (void)platform::replace_file(file, fresh);

    if (auto t1 = platform::read_file(file); t1 && contains(*t1, old_heron_website_line))
        (void)platform::replace_file(file, replace_all(*t1, old_heron_website_line, heron_website_line));

    if (auto t2 = platform::read_file(file); t2 && contains(*t2, old_website_host))
        (void)platform::replace_file(file, replace_all(*t2, old_website_root, website_root));

    // A catalog whose fifth suite app has no program yet.
    if (contains(text, R"(id = "plover")") && !contains(text, "plover-desk.exe"))
        (void)platform::replace_file(file, fresh);
}

LoadedCatalog load_catalog(const Paths& paths) {
    // A file that cannot be read as text counts as missing: the built-in catalog, no error.
    auto read = platform::read_file(paths.catalog());
    std::string text = read && is_valid_utf8(*read) ? std::move(read).value() : std::string(default_catalog_text());
    auto parsed = parse_catalog(text);
    if (parsed) return {std::move(parsed->apps), std::nullopt, std::move(parsed->feed)};
    auto fallback = parse_catalog(default_catalog_text());
    if (fallback) return {std::move(fallback->apps), parsed.error(), std::nullopt};
    return {{}, parsed.error(), std::nullopt};
}

void apply_presets(LauncherApp& app, std::string_view presets) {
    size_t begin = 0;
    while (begin <= presets.size()) {
        const size_t comma = std::min(presets.find(',', begin), presets.size());
        const std::string_view item = presets.substr(begin, comma - begin);
        begin = comma + 1;
        if (const size_t colon = item.find(':'); colon != std::string_view::npos) {
            const std::string_view key = item.substr(0, colon);
            const std::string_view value = item.substr(colon + 1);
            if (key == "theme" && value == "dark") app.settings.theme = Theme::Dark;
            else if (key == "details")
                app.details = std::string(value);
            else if (key == "install")
                app.actions.push_back(action::Install{std::string(value), std::nullopt});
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
    app.random = [engine = std::make_shared<std::mt19937_64>(std::random_device{}())] {
        return std::uniform_real_distribution<double>(0.0, 1.0)(*engine);
    };
    app.screenshot_path = std::move(screenshot_path);
    app.paths = Paths::make();
    auto settings = read_settings(app.paths.settings());
    auto installed = read_installed(app.paths.installed());
    app.settings = std::move(settings.value);
    app.installed = std::move(installed.value);
    app.settings_on_disk = settings.text_id;
    app.installed_on_disk = installed.text_id;
    // An update killed while its new version moved into place is finished first.
    if (!app.screenshot_path) {
        json_file::remove_stale_temporaries(app.paths.roaming);
        json_file::remove_stale_temporaries(app.paths.local);
        if (auto moved = jobs::finish_interrupted_move(app.paths.move_journal())) {
            moved->second.installed_at = now(app.clock);
            app.installed.apps.insert_or_assign(std::move(moved->first), std::move(moved->second));
        }
    }
    if (!app.screenshot_path) create_or_migrate_catalog(app.paths);
    LoadedCatalog loaded = load_catalog(app.paths);
    app.catalog_error = std::move(loaded.error);
    use_catalog(app, std::move(loaded.apps), std::move(loaded.feed));
    seed_example_apps(app);
    app.spanish = resolve(app.settings.language);
    if (!app.screenshot_path) {
        app.settings_writable = keep_what_did_not_read(
            app, app.paths.settings(), settings.state, settings.bytes, settings.error,
            "{file} could not be read in full; the settings that could be read are used, and the file as it was "
            "is kept beside it as {copy}. Check your settings.");
        app.installed_writable = keep_what_did_not_read(
            app, app.paths.installed(), installed.state, installed.bytes, installed.error,
            "{file} could not be read in full; the app records that could be read are used, and the file as it "
            "was is kept beside it as {copy}. Apps missing from the list can be installed again.");
    }
    app.last_frame = app.clock.monotonic();
    const bool persist = !app.screenshot_path;
    app.settings_dirty = persist;
    app.installed_dirty = persist;
    if (!app.settings.last_check) app.settings.last_check = now(app.clock) - 600;
    if (open_presets) apply_presets(app, *open_presets);
    return app;
}

std::string_view LauncherApp::t(std::string_view key) const { return tr(spanish, key); }

void LauncherApp::toast(std::string text) { toasts.push_back({std::move(text), clock.monotonic() + kToastLife}); }

void LauncherApp::announce(std::string text) {
    if (window_away && settings.notify && !screenshot_path) notices.push_back({text, std::string(t("Show Suite OV"))});
    toast(std::move(text));
}

void LauncherApp::set_apps(std::vector<AppEntry> apps) {
    apps_ = std::move(apps);
    ++catalog_generation_;
}

const AppEntry* LauncherApp::find_app(std::string_view id) const {
    const auto it = std::find_if(apps_.begin(), apps_.end(), [&](const AppEntry& a) { return a.id == id; });
    return it == apps_.end() ? nullptr : &*it;
}

}  // namespace ov

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "app/frame_steps.h"
#include "catalog/default_catalog.h"
#include "platform/platform.h"
#include "store/installed.h"
#include "store/settings.h"
#include "support/app_fixture.h"

namespace ov {
namespace {

using test::AppFixture;

std::vector<std::string> ids(const std::vector<AppEntry>& apps) {
    std::vector<std::string> out;
    for (const auto& a : apps) out.push_back(a.id);
    return out;
}

TEST(Startup, FirstStartOnACleanMachine) {
    AppFixture f;
    LauncherApp app = f.make();
    EXPECT_EQ(*platform::read_file(f.roaming() / "catalog.toml"), default_catalog_text());
    EXPECT_EQ(ids(app.apps), (std::vector<std::string>{"heron", "finch", "linnet", "kestrel", "plover", "egret"}));
    EXPECT_FALSE(app.catalog_error);
    ASSERT_EQ(app.installed.apps.size(), 12u);
    const InstalledApp& alder = app.installed.apps.at("alder");
    EXPECT_EQ(alder.version, "0.20.1");
    EXPECT_EQ(alder.kind, "demo");
    EXPECT_TRUE(alder.demo);
    EXPECT_EQ(alder.installed_at, f.time->wall);
    EXPECT_TRUE(app.settings.seeded_demo);
    EXPECT_EQ(app.settings.last_check, f.time->wall - 600);

    EXPECT_FALSE(platform::path_exists(f.roaming() / "settings.json"));
    EXPECT_EQ(finish_frame(app), kIdleRepaint);
    EXPECT_TRUE(load_settings(f.roaming() / "settings.json").seeded_demo);
    EXPECT_EQ(load_installed(f.local() / "installed.json").apps.size(), 12u);
    EXPECT_FALSE(app.settings_dirty || app.installed_dirty);
}

TEST(Startup, SeedsOnlyOnceAndNeverOverAnExistingRecord) {
    AppFixture f;
    Installed existing;
    existing.apps["heron"] = {"1.0.0", 5, "", "exe", "", false};
    ASSERT_TRUE(save_installed(f.local() / "installed.json", existing));
    LauncherApp app = f.make();
    EXPECT_EQ(app.installed.apps.size(), 1u);
    EXPECT_FALSE(app.settings.seeded_demo);

    // Seeded once, then uninstalling everything does not bring the examples back.
    AppFixture g;
    LauncherApp first = g.make();
    first.installed.apps.clear();
    first.installed_dirty = true;
    (void)finish_frame(first);
    EXPECT_TRUE(g.make().installed.apps.empty());
}

TEST(Startup, ScreenshotModeWritesNothing) {
    AppFixture f;
    LauncherApp app = f.make(std::nullopt, f.root() / "shot.png");
    EXPECT_EQ(app.apps.size(), 6u);  // the built-in catalog, in memory
    app.actions.push_back(action::Pin{"heron"});
    apply_actions(app);
    (void)finish_frame(app);
    EXPECT_FALSE(platform::path_exists(f.roaming()));
    EXPECT_FALSE(platform::path_exists(f.local()));
    EXPECT_TRUE(app.settings_dirty);  // stays raised, never written
}

// A settings file that cannot be replaced (here a folder stands in its place; on
// Windows a file another program holds is first waited for): the change stays in
// memory, one toast says so, and it is saved again a few seconds later, not every frame.
TEST(Startup, AFailedSaveKeepsTheChangeTellsOnceAndSavesAgainLater) {
    AppFixture f;
    LauncherApp app = f.make();
    (void)finish_frame(app);
    const auto file = f.roaming() / "settings.json";
    const auto saving_toasts = [&] {
        return std::count_if(app.toasts.begin(), app.toasts.end(),
                             [](const Toast& t) { return t.text.starts_with("Couldn't save settings.json;"); });
    };
    const auto block = [&] {
        ASSERT_TRUE(platform::remove_tree(file));
        ASSERT_TRUE(platform::create_dirs(file / "in the way"));
    };
    block();

    app.actions.push_back(action::Pin{"heron"});
    apply_actions(app);
    EXPECT_LE(finish_frame(app), std::chrono::milliseconds(kSaveAgainAfter));
    EXPECT_TRUE(app.settings_dirty);
    EXPECT_EQ(saving_toasts(), 1);
    EXPECT_EQ(app.toasts.back().text,
              "Couldn't save settings.json; your change is kept and saved again in a few seconds. If this repeats, "
              "close programs that may hold the file (a sync tool, an antivirus) or check the folder's permissions.");
    // Until the time comes, an idle launcher sleeps until it; then the save is tried
    // again, untold.
    app.toasts.clear();
    f.time->advance(std::chrono::seconds(1));
    EXPECT_EQ(finish_frame(app), std::chrono::milliseconds(kSaveAgainAfter) - std::chrono::seconds(1));
    f.time->advance(kSaveAgainAfter);
    (void)finish_frame(app);
    EXPECT_TRUE(app.settings_dirty);
    EXPECT_EQ(saving_toasts(), 0);

    // The way is clear again: the change arrives.
    ASSERT_TRUE(platform::remove_tree(file));
    f.time->advance(kSaveAgainAfter);
    EXPECT_EQ(finish_frame(app), kIdleRepaint);
    EXPECT_FALSE(app.settings_dirty);
    EXPECT_EQ(load_settings(file).pinned, std::vector<std::string>{"heron"});

    // A later failure is told again.
    block();
    app.actions.push_back(action::Pin{"finch"});
    apply_actions(app);
    (void)finish_frame(app);
    EXPECT_EQ(saving_toasts(), 1);
}

TEST(Startup, MigratesOutdatedCatalogs) {
    const std::string current(default_catalog_text());
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    };
    const std::string own = "[[apps]]\nid = \"mine\"\nname = \"Mine\"\n";
    const std::string old_line(old_heron_website_line);
    const std::string new_line(heron_website_line);
    const std::string old_root(old_website_root);
    const std::string new_root(website_root);
    const Case cases[] = {
        {"examples only", "[[apps]]\nid = \"willow\"\nname = \"Willow\"\n", current},
        {"plover without its program", "[[apps]]\nid = \"plover\"\nname = \"P\"\n", current},
        {"own catalog kept", own, own},
        {"old heron line", own + old_line + "\n", own + new_line + "\n"},
        {"old website root", own + "website = \"" + old_root + "/x\"\n", own + "website = \"" + new_root + "/x\"\n"},
        {"host without scheme left alone", own + "# see " + std::string(old_website_host) + "\n",
         own + "# see " + std::string(old_website_host) + "\n"},
        // Not UTF-8: the loader takes it as unreadable, and it is the user's to mend.
        {"examples only, not UTF-8", "[[apps]]\nid = \"willow\"\nname = \"Willow \xff\"\n",
         "[[apps]]\nid = \"willow\"\nname = \"Willow \xff\"\n"},
        {"old heron line, not UTF-8", own + old_line + "\n# \xe9t\xe9\n", own + old_line + "\n# \xe9t\xe9\n"},
        {"plover without its program, not UTF-8", "[[apps]]\nid = \"plover\"\nname = \"P\xc0\xaf\"\n",
         "[[apps]]\nid = \"plover\"\nname = \"P\xc0\xaf\"\n"},
    };
    for (const Case& c : cases) {
        AppFixture f;
        ASSERT_TRUE(platform::create_dirs(f.roaming()));
        ASSERT_TRUE(platform::write_file(f.roaming() / "catalog.toml", c.before));
        (void)f.make();
        EXPECT_EQ(*platform::read_file(f.roaming() / "catalog.toml"), c.after) << c.name;
    }
}

TEST(Startup, BrokenCatalogShowsTheBuiltInAppsAndKeepsTheFile) {
    AppFixture f;
    const std::string broken = "[[apps]]\nid = \"x\"\n";  // no name
    ASSERT_TRUE(platform::create_dirs(f.roaming()));
    ASSERT_TRUE(platform::write_file(f.roaming() / "catalog.toml", broken));
    LauncherApp app = f.make();
    EXPECT_EQ(app.apps.size(), 6u);
    ASSERT_TRUE(app.catalog_error);
    EXPECT_NE(app.catalog_error->find("name"), std::string::npos);
    EXPECT_EQ(*platform::read_file(f.roaming() / "catalog.toml"), broken);
}

TEST(Startup, Presets) {
    struct Case {
        const char* value;
        Theme theme;
        View view;
        std::optional<std::string> details;
        bool settings_open;
        std::size_t actions;
    };
    const Case cases[] = {
        {"table,theme:dark,details:heron", Theme::Dark, View::Table, "heron", false, 0},
        {"theme:light", Theme::Light, View::Grid, std::nullopt, false, 0},
        {"Table,,settings", Theme::Light, View::Grid, std::nullopt, true, 0},
        {"install:a:b", Theme::Light, View::Grid, std::nullopt, false, 1},
        {"details:x,color:red, table", Theme::Light, View::Grid, "x", false, 0},
    };
    for (const Case& c : cases) {
        AppFixture f;
        LauncherApp app = f.make(c.value);
        EXPECT_EQ(app.settings.theme, c.theme) << c.value;
        EXPECT_EQ(app.settings.view, c.view) << c.value;
        EXPECT_EQ(app.details, c.details) << c.value;
        EXPECT_EQ(app.settings_open, c.settings_open) << c.value;
        EXPECT_EQ(app.actions.size(), c.actions) << c.value;
    }
    AppFixture f;
    LauncherApp app = f.make("install:a:b");
    const auto& install = std::get<action::Install>(app.actions.at(0));
    EXPECT_EQ(install.id, "a:b");
    EXPECT_FALSE(install.version);
}

TEST(Startup, LanguageFollowsTheSettingAndTheDesktop) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows takes the UI language from the system, not from LANGUAGE";
#endif
    test::ScopedEnv lang("LANGUAGE", "es_MX"), all("LC_ALL", nullptr), msg("LC_MESSAGES", nullptr);
    AppFixture f;
    LauncherApp app = f.make();
    EXPECT_TRUE(app.spanish);
    EXPECT_EQ(app.t("Open"), "Abrir");
    app.settings.language = Language::English;
    advance_frame(app);
    EXPECT_FALSE(app.spanish);
}

}  // namespace
}  // namespace ov

/*
 * Starts the launcher on prepared folders and checks what it holds in memory and what it leaves on
 * disk. make() loads or seeds the catalog, settings and installed records; queued actions take
 * effect in apply_actions, and finish_frame then saves what changed and returns how long the
 * launcher may sleep. Calling make() again on one fixture plays a restart, because the folders
 * outlive the app. Time comes from the fixture's clock, so a test can step past a delay without
 * waiting for it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "catalog/default_catalog.h"
#include "engine/frame_steps.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"
#include "store/installed.h"
#include "store/settings.h"
#include "support/app_fixture.h"

namespace ov {
namespace {

using test::AppFixture;

// Keeps the order of the entries, so comparing the result checks the catalog's order as well as
// its content.
std::vector<std::string> ids(const std::vector<AppEntry>& apps) {
    std::vector<std::string> out;
    for (const auto& a : apps) out.push_back(a.id);
    return out;
}

TEST(Startup, FirstStartOnACleanMachine) {
    AppFixture f;
    LauncherApp app = f.make();
    // The catalog is already on disk after make(), while settings.json appears only with the first
    // finish_frame, as the checks below show.
    EXPECT_EQ(*platform::read_file(f.roaming() / "catalog.toml"), default_catalog_text());
    EXPECT_EQ(ids(app.apps()), (std::vector<std::string>{"heron", "finch", "linnet", "kestrel", "plover", "egret"}));
    EXPECT_FALSE(app.catalog_error);
    ASSERT_EQ(app.installed.apps.size(), 12u);
    const InstalledApp& alder = app.installed.apps.at("alder");
    EXPECT_EQ(alder.version, "0.20.1");
    EXPECT_EQ(alder.kind, "demo");
    EXPECT_TRUE(alder.demo);
    EXPECT_EQ(alder.installed_at, f.time->wall);
    EXPECT_TRUE(app.settings.seeded_demo);
    // The seeded last check lies 600 seconds, ten minutes, before the fixture's present.
    EXPECT_EQ(app.settings.last_check, f.time->wall - 600);

    EXPECT_FALSE(platform::path_exists(f.roaming() / "settings.json"));
    EXPECT_EQ(finish_frame(app), kIdleRepaint);
    // Reads the file back through the loader, so this proves what the next start will see and not
    // just what memory holds.
    EXPECT_TRUE(load_settings(f.roaming() / "settings.json").seeded_demo);
    EXPECT_EQ(load_installed(f.local() / "installed.json").apps.size(), 12u);
    EXPECT_FALSE(app.settings_dirty || app.installed_dirty);
}

// The first frame writes a file only when its text would change: a start whose
// files already hold what it would write leaves them alone (no flush to disk).
TEST(Startup, FilesThatHoldWhatWouldBeWrittenAreLeftAlone) {
    AppFixture f;
    {
        // The inner scope ends this launcher once it has written both files, so only the later
        // ones can touch them after they are aged.
        LauncherApp first = f.make();
        (void)finish_frame(first);
    }
    const auto settings = f.roaming() / "settings.json";
    const auto installed = f.local() / "installed.json";
    const auto an_hour_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    const auto age = [&] {
        for (const auto& file : {settings, installed}) std::filesystem::last_write_time(file, an_hour_ago);
    };
    // Not compared for equality: Windows keeps file times in steps of 100 ns.
    const auto untouched = [&](const std::filesystem::path& file) {
        // A file aged by an hour passes; one written during the test carries a time near now,
        // about 59 minutes beyond this limit.
        return std::filesystem::last_write_time(file) < an_hour_ago + std::chrono::minutes(1);
    };

    age();
    LauncherApp app = f.make();
    (void)finish_frame(app);
    EXPECT_TRUE(untouched(settings));
    EXPECT_TRUE(untouched(installed));
    EXPECT_FALSE(app.settings_dirty || app.installed_dirty);

    // A change is written; the other file stays as it was.
    app.actions.push_back(action::Pin{"heron"});
    // Carries out the queued pin, which changes the settings but no installed record, so the next
    // finish_frame has one file to write.
    apply_actions(app);
    (void)finish_frame(app);
    EXPECT_FALSE(untouched(settings));
    EXPECT_TRUE(untouched(installed));
    EXPECT_EQ(load_settings(settings).pinned, std::vector<std::string>{"heron"});

    // A file edited by hand that reads the same is written in the launcher's own form.
    ASSERT_TRUE(platform::write_file(settings, "\n" + *platform::read_file(settings)));
    // Ageing has to come after the edit by hand, whose own write gave the file a fresh time that
    // would look like a save by the launcher.
    age();
    LauncherApp edited = f.make();
    (void)finish_frame(edited);
    // The added newline changes no setting, so the rewrite shows that the file's text is compared,
    // not the values read from it.
    EXPECT_FALSE(untouched(settings));
    EXPECT_TRUE(untouched(installed));
    EXPECT_EQ(platform::read_file(settings)->front(), '{');
}

TEST(Startup, SeedsOnlyOnceAndNeverOverAnExistingRecord) {
    AppFixture f;
    Installed existing;
    existing.apps["heron"] = {"1.0.0", 5, "", "exe", "", false};
    // The record is on disk before make() runs; a single entry is enough to keep the examples out,
    // and seeded_demo then stays false.
    ASSERT_TRUE(save_installed(f.local() / "installed.json", existing));
    LauncherApp app = f.make();
    EXPECT_EQ(app.installed.apps.size(), 1u);
    EXPECT_FALSE(app.settings.seeded_demo);

    // Seeded once, then uninstalling everything does not bring the examples back.
    AppFixture g;
    LauncherApp first = g.make();
    // Stands in for uninstalling everything. The map is changed directly here, so the flag that
    // asks for a save is raised by hand.
    first.installed.apps.clear();
    first.installed_dirty = true;
    (void)finish_frame(first);
    // A restart on the same folders: an empty record that was saved must not be taken for a first
    // start.
    EXPECT_TRUE(g.make().installed.apps.empty());
}

TEST(Startup, ScreenshotModeWritesNothing) {
    AppFixture f;
    LauncherApp app = f.make(std::nullopt, f.root() / "shot.png");
    EXPECT_EQ(app.apps().size(), 6u);  // the built-in catalog, in memory
    app.actions.push_back(action::Pin{"heron"});
    apply_actions(app);
    (void)finish_frame(app);
    // Not even the folders may appear, so creating directories has to be skipped along with
    // writing the files.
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
    // Matches on the start of the text, so toasts about other things do not disturb the count.
    const auto saving_toasts = [&] {
        return std::count_if(app.toasts.begin(), app.toasts.end(),
                             [](const Toast& t) { return t.text.starts_with("Couldn't save settings.json;"); });
    };
    // The saved file is removed first because a folder cannot be created where a file of that name
    // stands.
    const auto block = [&] {
        ASSERT_TRUE(platform::remove_tree(file));
        ASSERT_TRUE(platform::create_dirs(file / "in the way"));
    };
    block();

    app.actions.push_back(action::Pin{"heron"});
    apply_actions(app);
    // Only an upper bound while the toast is still up; once the toasts are cleared, the exact
    // remaining time is checked below.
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
    // One second into the delay nothing is retried yet: the frame returns what is left,
    // kSaveAgainAfter less one second.
    EXPECT_EQ(finish_frame(app), std::chrono::milliseconds(kSaveAgainAfter) - std::chrono::seconds(1));
    // The clock now stands one second past the first deadline, so this frame tries the save again
    // and fails again.
    f.time->advance(kSaveAgainAfter);
    (void)finish_frame(app);
    EXPECT_TRUE(app.settings_dirty);
    EXPECT_EQ(saving_toasts(), 0);

    // The way is clear again: the change arrives.
    ASSERT_TRUE(platform::remove_tree(file));
    // A full delay after the failed retry the save must be due, the exact moment included. Success
    // then drops the deadline, and the sleep returns to kIdleRepaint.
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
    // An entry the launcher does not ship marks the catalog as the user's own, so only known
    // outdated text inside it may change.
    const std::string own = "[[apps]]\nid = \"mine\"\nname = \"Mine\"\n";
    const std::string old_line(old_heron_website_line);
    const std::string new_line(heron_website_line);
    const std::string old_root(old_website_root);
    const std::string new_root(website_root);
    // There are three outcomes: the whole file is replaced by the current default, one outdated
    // line or address is swapped in place, or the text stays byte for byte. The rows that are not
    // UTF-8 repeat earlier ones with bytes that encoding forbids, such as \xff, so those bytes
    // alone turn a migration into no change.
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
        // A fresh fixture for each case, so no row starts with the files that the one before it
        // left behind.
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
    EXPECT_EQ(app.apps().size(), 6u);
    ASSERT_TRUE(app.catalog_error);
    // The message has to mention the missing key, so the user can tell what to mend in the file.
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
    // Items are separated by commas and matched exactly: "Table" and " table" both leave the grid
    // in place, and empty or unknown items such as color:red are passed over without stopping the
    // rest. An install item becomes one queued action, not yet carried out.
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
    // Only the first colon separates the command from its value, so "install:a:b" gives the id
    // "a:b" and no version.
    EXPECT_EQ(install.id, "a:b");
    EXPECT_FALSE(install.version);
}

TEST(Startup, LanguageFollowsTheSettingAndTheDesktop) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows takes the UI language from the system, not from LANGUAGE";
#endif
    // Declared before the fixture and the app, so the environment stays in force until both are
    // gone. The regional form es_MX must count as Spanish.
    test::ScopedEnv lang("LANGUAGE", "es_MX"), all("LC_ALL", nullptr), msg("LC_MESSAGES", nullptr);
    AppFixture f;
    LauncherApp app = f.make();
    EXPECT_TRUE(app.spanish);
    EXPECT_EQ(app.t("Open"), "Abrir");
    app.settings.language = Language::English;
    // The changed setting is taken up by the next frame. LANGUAGE still says es_MX here, so an
    // explicit choice outranks the desktop.
    advance_frame(app);
    EXPECT_FALSE(app.spanish);
}

// One damaged record or setting costs only itself: the file as it was is kept beside
// it, the user is told once, and the next save writes back everything that read.
TEST(Startup, DamagedFilesAreKeptAndWhatReadsStays) {
    AppFixture f;
    const auto settings_file = f.roaming() / "settings.json";
    const auto installed_file = f.local() / "installed.json";
    // Damaged in two ways: a comma before the closing brace, which strict JSON forbids, and a
    // negative launch count. Only the count is lost; the theme, the pin and the flags are still
    // read.
    const std::string settings_text =
        "{\"theme\": \"Dark\", \"pinned\": [\"heron\"], \"launches\": {\"heron\": -1},\n"
        " \"launch_flags\": {\"heron\": \"--safe\"}, \"seeded_demo\": true,}";
    // finch has text where its time should be a number, so of three records heron and linnet
    // remain, which gives the size of 2 below.
    const std::string installed_text =
        "{\"apps\": {\"heron\": {\"version\": \"1.0.0\", \"installed_at\": 5},\n"
        " \"finch\": {\"version\": \"2.0.0\", \"installed_at\": \"soon\"},\n"
        " \"linnet\": {\"version\": \"3.0.0\", \"installed_at\": 6},}}";
    ASSERT_TRUE(platform::create_dirs(f.roaming()).ok());
    ASSERT_TRUE(platform::create_dirs(f.local()).ok());
    ASSERT_TRUE(platform::write_file(settings_file, settings_text).ok());
    ASSERT_TRUE(platform::write_file(installed_file, installed_text).ok());
    // Midnight UTC of that day, so copies named by local time would carry the day before in zones
    // west of Greenwich.
    f.time->wall = 1'794'787'200;  // 2026-11-16

    LauncherApp app = f.make();
    EXPECT_EQ(app.settings.theme, Theme::Dark);
    EXPECT_EQ(app.settings.pinned, std::vector<std::string>{"heron"});
    EXPECT_EQ(app.settings.launch_flags.at("heron"), "--safe");
    EXPECT_TRUE(app.settings.launches.empty());
    EXPECT_EQ(app.installed.apps.size(), 2u);
    EXPECT_EQ(app.installed.find("heron")->version, "1.0.0");
    EXPECT_EQ(app.installed.find("linnet")->version, "3.0.0");
    // The copy must equal the damaged text exactly, since the next save drops what could not be
    // read, here finch and the launch count.
    EXPECT_EQ(*platform::read_file(f.roaming() / "settings.unreadable-2026-11-16.json"), settings_text);
    EXPECT_EQ(*platform::read_file(f.local() / "installed.unreadable-2026-11-16.json"), installed_text);
    // The toasts are read by index next, so a wrong number must end the test here. Settings are
    // reported before installed records.
    ASSERT_EQ(app.toasts.size(), 2u);
    EXPECT_NE(app.toasts[0].text.find(platform::path_to_utf8(settings_file)), std::string::npos);
    EXPECT_NE(app.toasts[0].text.find("settings.unreadable-2026-11-16.json"), std::string::npos);
    EXPECT_NE(app.toasts[1].text.find("installed.unreadable-2026-11-16.json"), std::string::npos);

    (void)finish_frame(app);
    EXPECT_EQ(load_installed(installed_file).apps.size(), 2u);
    EXPECT_EQ(load_settings(settings_file).launch_flags.at("heron"), "--safe");
    // Told once: the files read whole now.
    EXPECT_TRUE(f.make().toasts.empty());

    // Damaged again on the same day: a second copy, the first one untouched.
    ASSERT_TRUE(platform::write_file(settings_file, "{\"view\": \"Table\",}").ok());
    // The clock still shows the same day, so the plain name is taken and the new copy gets "-2"
    // before its extension.
    LauncherApp again = f.make();
    EXPECT_EQ(again.settings.view, View::Table);
    EXPECT_EQ(*platform::read_file(f.roaming() / "settings.unreadable-2026-11-16-2.json"), "{\"view\": \"Table\",}");
    EXPECT_EQ(*platform::read_file(f.roaming() / "settings.unreadable-2026-11-16.json"), settings_text);
}

// A file the system will not read is not written over, and the user hears why.
TEST(Startup, AFileThatCannotBeReadIsNeverWrittenOver) {
    AppFixture f;
    const auto settings_file = f.roaming() / "settings.json";
    ASSERT_TRUE(platform::create_dirs(settings_file / "inside").ok());  // a folder where the file belongs
    LauncherApp app = f.make();
    // Writing is turned off for each file on its own: unreadable settings do not stop the
    // installed records from being saved. A damaged but readable file differs, as it is rewritten
    // once its copy is kept.
    EXPECT_FALSE(app.settings_writable);
    EXPECT_TRUE(app.installed_writable);
    ASSERT_EQ(app.toasts.size(), 1u);
    EXPECT_NE(app.toasts[0].text.find(platform::path_to_utf8(settings_file)), std::string::npos);
    (void)finish_frame(app);
    // The inner folder would be gone if a save had cleared the way for its own file.
    EXPECT_TRUE(platform::path_exists(settings_file / "inside"));
    EXPECT_TRUE(platform::path_exists(f.local() / "installed.json"));
}

// A save killed between writing its temporary file and the rename leaves that file;
// the next start removes those of processes that no longer run.
TEST(Startup, TemporaryFilesOfDeadLaunchersAreRemoved) {
#ifdef _WIN32
    GTEST_SKIP() << "the test's child processes are POSIX tools";
#endif
    AppFixture f;
    auto ended = platform::Child::start("true", {});
    ASSERT_TRUE(ended.ok());
    const long dead = ended->pid();
    // Waiting collects the ended child; until then the system keeps its process id in use and the
    // process could still seem to exist.
    ASSERT_TRUE(ended->wait().ok());
    // Has to be running while make() looks for leftovers; 60 seconds is ample, and terminate()
    // below ends it early.
    auto running = platform::Child::start("sleep", {"60"});
    ASSERT_TRUE(running.ok());
    const long alive = running->pid();
    // Builds names such as settings.4711.json.tmp, where the number is the id of the process that
    // was writing.
    const auto name = [](const char* stem, long pid) {
        return std::string(stem) + "." + std::to_string(pid) + ".json.tmp";
    };
    // Removal needs both a whole number in the name and a process that has ended. Files of the
    // running child and of this very process stay, as do names with no id at all; "12ab" merely
    // begins with digits and must not be read as 12.
    const struct {
        std::filesystem::path file;
        bool kept;
    } cases[] = {
        {f.roaming() / name("settings", dead), false},
        {f.local() / name("installed", dead), false},
        {f.local() / name("feed", dead), false},
        {f.local() / name("installed", alive), true},
        {f.roaming() / name("settings", platform::process_id()), true},
        {f.roaming() / "notes.json.tmp", true},
        {f.roaming() / "settings.12ab.json.tmp", true},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(platform::create_dirs(c.file.parent_path()).ok());
        ASSERT_TRUE(platform::write_file(c.file, "{").ok());
    }
    (void)f.make();
    // Comes after make(), because ending the child earlier would turn its file into a leftover
    // that may be removed.
    running->terminate();
    for (const auto& c : cases) EXPECT_EQ(platform::path_exists(c.file), c.kept) << c.file;
}

}  // namespace
}  // namespace ov

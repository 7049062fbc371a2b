/*
 * Drives a LauncherApp without a window: a test sets fields or queues actions, runs the step that
 * handles them, then reads the settings, jobs and toasts left behind. Actions go through
 * apply_actions, finished jobs through run_job_queue, and timed checks and saving through
 * advance_frame and finish_frame. Nearly all state sits in the app object, so a test can put it
 * straight into the condition it needs. The fixture supplies the folders and a clock that moves
 * only when a test moves it, which lets the schedule tests hit a limit to the second.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "engine/frame_steps.h"
#include "engine/job_queue.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/app_fixture.h"

namespace ov {
namespace {

using test::AppFixture;
using test::apps_from;

// Each app covers one version rule. Alpha's 1.10.0 is newer than 1.2.0 by number but would sort
// before it as text, beta's newest release is a pre-release, and gamma has a single release.
constexpr std::string_view kCatalog = R"(
[[apps]]
id = "alpha"
name = "Alpha"
releases = [ { version = "1.10.0", date = "2026-11-01" }, { version = "1.2.0" } ]

[[apps]]
id = "beta"
name = "Beta"
releases = [ { version = "2.0.0-rc.1", prerelease = true }, { version = "1.0.0" } ]

[[apps]]
id = "gamma"
name = "Gamma"
releases = [ { version = "3.0.0" } ]
)";

// A launcher with the small catalog above written to its catalog file, and no example apps.
struct Launcher {
    // Must stay declared before `app`: members are initialized in this order, and make() uses the
    // fixture to build the app.
    AppFixture f;
    LauncherApp app;

    Launcher() : app(make(f)) {}

    // Static because it runs while `app` is still being initialized. The catalog file is written
    // before f.make(), so it is already there when the app is built.
    static LauncherApp make(AppFixture& f) {
        (void)platform::create_dirs(f.roaming());
        (void)platform::write_file(f.roaming() / "catalog.toml", kCatalog);
        LauncherApp app = f.make();
        app.installed.apps.clear();
        // Start from a saved state, so a flag found set later comes from the test's own actions.
        app.settings_dirty = app.installed_dirty = false;
        return app;
    }

    // Writes the record directly: no job runs and installed_dirty stays as it was. A second call
    // for the same id replaces the record.
    void install(const std::string& id, const std::string& version) {
        app.installed.apps[id] = {version, 1, "", "demo", "", true};
    }
    // Applies the action at once, so the next line of a test sees its full effect.
    void act(Action a) {
        app.actions.push_back(std::move(a));
        apply_actions(app);
    }
    // Keeps the app's order, in which the last toast is the newest. Comparing the whole list also
    // shows that no other toast was raised.
    std::vector<std::string> toast_texts() const {
        std::vector<std::string> out;
        for (const auto& t : app.toasts) out.push_back(t.text);
        return out;
    }
};

TEST(Actions, PinningKeepsOrderAndSavesOnlyOnChange) {
    Launcher l;
    auto& s = l.app.settings;
    // One batch, applied in order: the list goes from alpha, to alpha and beta, to beta and alpha.
    // MoveUp works only because the Pin before it has already taken effect.
    l.app.actions = {action::Pin{"alpha"}, action::Pin{"beta"}, action::MoveUp{"beta"}};
    apply_actions(l.app);
    EXPECT_EQ(s.pinned, (std::vector<std::string>{"beta", "alpha"}));
    EXPECT_TRUE(l.app.actions.empty());

    struct Case {
        Action action;
        bool saves;
    };
    const Case cases[] = {
        {action::Pin{"alpha"}, false},                                      // already pinned
        {action::MoveUp{"beta"}, false},                                    // already first
        {action::MoveDown{"alpha"}, false},                                 // already last
        {action::MoveUp{"nope"}, false},    {action::Unpin{"nope"}, true},  // always saves
        {action::Hide{"gamma"}, true},
    };
    // The cases share one launcher, so only the dirty flag is reset between them. None may disturb
    // the pinned order, which is checked after the loop.
    for (const Case& c : cases) {
        l.app.settings_dirty = false;
        l.act(c.action);
        // The index printed on failure tells the kind of action, not the row: both MoveUp rows
        // print the same number.
        EXPECT_EQ(l.app.settings_dirty, c.saves) << c.action.index();
    }
    EXPECT_EQ(s.pinned, (std::vector<std::string>{"beta", "alpha"}));
}

TEST(Actions, HideUnpinsEveryCopyAndUnpinRemovesDuplicates) {
    Launcher l;
    // A duplicate is put in by hand, since Pin refuses an app that is already pinned. Hiding must
    // drop both copies, and hiding again must not list alpha twice.
    l.app.settings.pinned = {"alpha", "beta", "alpha"};
    l.act(action::Hide{"alpha"});
    l.act(action::Hide{"alpha"});
    EXPECT_EQ(l.app.settings.pinned, std::vector<std::string>{"beta"});
    EXPECT_EQ(l.app.settings.hidden, std::vector<std::string>{"alpha"});
}

TEST(Actions, InstallWithAVersionHoldsOrReleasesIt) {
    Launcher l;
    l.install("alpha", "1.2.0");
    // 1.2.0 is not alpha's newest release, so asking for it by name holds the app there. It is
    // also the installed version, which makes the job a reinstall.
    l.act(action::Install{"alpha", std::string("1.2.0")});
    EXPECT_EQ(l.app.settings.versions.at("alpha"), "1.2.0");
    ASSERT_NE(l.app.job_for("alpha"), nullptr);
    EXPECT_EQ(l.app.job_for("alpha")->kind, JobKind::Reinstall);
    EXPECT_FALSE(l.app.has_update(*l.app.find_app("alpha")));  // held

    // The waiting job has to go first, because an app can have only one. Asking for 1.10.0, the
    // newest release, then lifts the hold.
    l.act(action::Cancel{"alpha"});
    l.act(action::Install{"alpha", std::string("1.10.0")});
    EXPECT_FALSE(l.app.settings.versions.contains("alpha"));
    EXPECT_EQ(l.app.job_for("alpha")->version, "1.10.0");

    // Unknown app: the version is still held, no job.
    l.act(action::Install{"ghost", std::string("9")});
    EXPECT_EQ(l.app.settings.versions.at("ghost"), "9");
    EXPECT_EQ(l.app.job_for("ghost"), nullptr);
}

TEST(Actions, QueueRulesAndReinstallVersion) {
    Launcher l;
    // 2.5.0 is not in the catalog, so the reinstall job can only take it from the install record;
    // a catalog lookup would give 3.0.0.
    l.install("gamma", "2.5.0");
    l.act(action::Install{"beta", std::nullopt});
    l.act(action::Install{"beta", std::nullopt});  // one job per app
    l.act(action::Reinstall{"gamma"});
    l.act(action::Uninstall{"gamma"});  // refused: gamma already has a job
    ASSERT_EQ(l.app.jobs.size(), 2u);
    EXPECT_EQ(l.app.jobs[0].version, "1.0.0");  // pre-release skipped
    EXPECT_EQ(l.app.jobs[0].kind, JobKind::Install);
    EXPECT_EQ(l.app.jobs[1].version, "2.5.0");
    EXPECT_EQ(l.app.jobs[1].kind, JobKind::Reinstall);
    EXPECT_EQ(l.app.jobs[1].total, 1024u * 1024u);

    l.app.settings.prereleases = true;
    // A queued job already carries its version, so beta is cancelled and queued again for the new
    // setting to count.
    l.act(action::Cancel{"beta"});
    l.act(action::Install{"beta", std::nullopt});
    EXPECT_EQ(l.app.job_for("beta")->version, "2.0.0-rc.1");
}

// An installer that needs administrator rights, whose prompt the user declined: the
// toast says so in a sentence of its own, in either language, and nothing is recorded.
TEST(Actions, ADeclinedAdministratorPromptIsToldInItsOwnWords) {
    for (const bool spanish : {false, true}) {
        Launcher l;
        // The language setting and the `spanish` flag are separate fields, set together here so
        // that they agree.
        l.app.settings.language = spanish ? Language::Spanish : Language::English;
        l.app.spanish = spanish;
        l.act(action::Install{"gamma", std::nullopt});
        ASSERT_EQ(l.app.jobs.size(), 1u);
        // The outcome is filled in by hand, as if the installer had failed to start. run_job_queue
        // then takes the job off the queue and raises the toast, with no real prompt involved.
        l.app.jobs.front().outcome.state = JobOutcome::State::Failed;
        l.app.jobs.front().outcome.failure = installer_not_started(platform::kDeclinedPrompt, {});
        run_job_queue(l.app, 0.05f);
        EXPECT_TRUE(l.app.jobs.empty());
        EXPECT_FALSE(l.app.installed_app("gamma"));
        EXPECT_EQ(l.toast_texts().back(), spanish
                                              ? "Rechazaste la solicitud de administrador, así que Gamma no se instaló."
                                              : "You declined the administrator prompt, so Gamma was not installed.");
    }
}

TEST(Actions, DialogsAndDetails) {
    Launcher l;
    l.app.settings.launch_flags["alpha"] = "--fast";
    l.act(action::EditFlags{"alpha"});
    EXPECT_EQ(l.app.flags_edit, std::make_pair(std::string("alpha"), std::string("--fast")));
    // Opening the editor for another app replaces the edit in progress; an app without saved flags
    // starts from empty text.
    l.act(action::EditFlags{"beta"});
    EXPECT_EQ(l.app.flags_edit->second, "");

    // Blanks at both ends are trimmed while the quoted blank inside stays. Text of blanks alone,
    // as in the next save, removes the entry instead of storing an empty one.
    l.act(action::SaveFlags{"alpha", "  --slow \"a b\"  "});
    EXPECT_EQ(l.app.settings.launch_flags.at("alpha"), "--slow \"a b\"");
    EXPECT_FALSE(l.app.flags_edit);
    l.act(action::SaveFlags{"alpha", "   "});
    EXPECT_FALSE(l.app.settings.launch_flags.contains("alpha"));

    l.act(action::AskUninstall{"alpha"});
    EXPECT_EQ(l.app.confirm_uninstall, "alpha");
    // Going ahead with the uninstall also closes the question, even though alpha has no install
    // record here.
    l.act(action::Uninstall{"alpha"});
    EXPECT_FALSE(l.app.confirm_uninstall);

    l.act(action::ShowDetails{"beta"});
    l.act(action::ShowPicture{"beta", 0});
    // Escape closes one layer at a time, the picture first and the drawer on the next press.
    // CloseDetails, further down, closes both at once.
    close_on_escape(l.app);
    EXPECT_FALSE(l.app.lightbox);
    EXPECT_EQ(l.app.details, "beta");
    close_on_escape(l.app);
    EXPECT_FALSE(l.app.details);
    l.act(action::ShowDetails{"beta"});
    l.act(action::ShowPicture{"beta", 0});
    l.act(action::CloseDetails{});
    EXPECT_FALSE(l.app.details || l.app.lightbox);

    l.app.settings.versions["alpha"] = "1.2.0";
    l.act(action::UnpinVersion{"alpha"});
    EXPECT_FALSE(l.app.settings.versions.contains("alpha"));
}

TEST(Actions, ThePictureViewerAndTheSettingsWindowOpenAndCloseAloneAndSaveNothing) {
    using Picture = std::optional<std::pair<std::string, std::size_t>>;
    // Each row gives the viewer and settings state before the action and the state expected after
    // it, so a row also shows what the action must leave alone.
    struct Case {
        const char* name;
        Picture picture_before;
        bool settings_before;
        Action action;
        Picture picture;
        bool settings;
    };
    const Picture first = std::make_pair(std::string("beta"), std::size_t{0});
    const Picture third = std::make_pair(std::string("beta"), std::size_t{2});
    const Case cases[] = {
        {"a picture opens", std::nullopt, false, action::ShowPicture{"beta", 2}, third, false},
        {"the viewer steps", first, false, action::ShowPicture{"beta", 2}, third, false},
        {"the viewer closes", third, false, action::ClosePicture{}, std::nullopt, false},
        {"closing a closed viewer", std::nullopt, false, action::ClosePicture{}, std::nullopt, false},
        {"settings open over the viewer", first, false, action::OpenSettings{}, first, true},
        {"settings close", std::nullopt, true, action::CloseSettings{}, std::nullopt, false},
        {"settings close, the viewer stays", first, true, action::CloseSettings{}, first, false},
        {"a picture opens under the settings", std::nullopt, true, action::ShowPicture{"beta", 0}, first, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Launcher l;
        l.act(action::ShowDetails{"beta"});
        // Set after ShowDetails, so the row's starting state holds whatever that action does to
        // these fields.
        l.app.lightbox = c.picture_before;
        l.app.settings_open = c.settings_before;
        l.act(c.action);
        EXPECT_EQ(l.app.lightbox, c.picture);
        EXPECT_EQ(l.app.settings_open, c.settings);
        EXPECT_EQ(l.app.details, "beta");  // the drawer stays under both
        // Open windows and pictures are view state only; a dirty flag here would cause a needless
        // write to disk.
        EXPECT_FALSE(l.app.settings_dirty || l.app.installed_dirty);
    }
}

TEST(Actions, OpenCatalogWritesTheDefaultWhenMissingAndStartsTheEditor) {
#ifdef _WIN32
    GTEST_SKIP() << "the stand-in editor is a shell script";
#endif
    Launcher l;
    // With the whole folder gone, the action has to bring back both the folder and the catalog
    // file.
    ASSERT_TRUE(platform::remove_tree(l.f.roaming()));
    // A stand-in editor on PATH records its argument.
    const auto bin = l.f.root() / "bin";
    ASSERT_TRUE(platform::create_dirs(bin));
    // The script writes its first argument without a newline, so the file's content can be
    // compared with the path exactly.
    ASSERT_TRUE(platform::write_file(bin / platform::tools().editor,
                                     "#!/bin/sh\nprintf '%s' \"$1\" > \"" + (l.f.root() / "opened").string() + "\"\n"));
    ASSERT_TRUE(platform::make_executable(bin / platform::tools().editor));
    test::ScopedEnv path("PATH", (bin.string() + ":/usr/bin:/bin").c_str());
    l.act(action::OpenCatalog{});
    EXPECT_TRUE(platform::path_exists(l.f.roaming() / "catalog.toml"));
    // The editor is a process of its own and may still be starting when the action returns. The
    // wait ends as soon as the file appears, or after 300 rounds of 10 ms, about 3 s.
    for (int i = 0; i < 300 && !platform::path_exists(l.f.root() / "opened"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(*platform::read_file(l.f.root() / "opened"), (l.f.roaming() / "catalog.toml").string());
}

TEST(UpdateCheck, FindsNumericallyNewerReleasesAndAnnouncesThemOnce) {
    Launcher l;
    l.install("alpha", "1.2.0");  // 1.10.0 is newer
    l.install("gamma", "2.0.0");
    l.act(action::CheckNow{});
    EXPECT_EQ(l.app.update_list(), (std::vector<std::string>{"alpha", "gamma"}));
    // Two finds make one toast with a count, not one toast each. The version announced is
    // remembered per app, which keeps the next check quiet.
    EXPECT_EQ(l.toast_texts(), std::vector<std::string>{"2 updates are available"});
    EXPECT_EQ(l.app.settings.notified.at("alpha"), "1.10.0");
    EXPECT_EQ(l.app.settings.last_check, l.f.time->wall);
    EXPECT_TRUE(l.app.checking_until);

    l.app.toasts.clear();
    l.act(action::CheckNow{});
    EXPECT_TRUE(l.app.toasts.empty());  // nothing new

    // With gamma's entry forgotten, gamma counts as new again while alpha stays known. A single
    // find is named in the toast instead of counted.
    l.app.settings.notified.erase("gamma");
    l.act(action::CheckNow{});
    EXPECT_EQ(l.toast_texts(), std::vector<std::string>{"Gamma 3.0.0 is available"});
}

TEST(UpdateCheck, HeldHiddenPrereleaseAndQuietCases) {
    Launcher l;
    l.install("alpha", "1.2.0");
    l.install("beta", "1.0.0");  // only a pre-release is newer
    l.app.settings.versions["alpha"] = "1.2.0";
    l.act(action::CheckNow{});
    EXPECT_TRUE(l.app.update_list().empty());
    EXPECT_TRUE(l.app.toasts.empty());

    l.app.settings.prereleases = true;
    // No check runs between these lines: update_list follows the current settings, so allowing
    // pre-releases or hiding beta shows at once.
    EXPECT_EQ(l.app.update_list(), std::vector<std::string>{"beta"});
    l.app.settings.hidden = {"beta"};
    EXPECT_TRUE(l.app.update_list().empty());

    // Notifications off: nothing announced, nothing remembered.
    l.app.settings.hidden.clear();
    l.app.settings.notify = false;
    l.act(action::CheckNow{});
    EXPECT_TRUE(l.app.toasts.empty());
    EXPECT_FALSE(l.app.settings.notified.contains("beta"));
}

TEST(UpdateCheck, AutoUpdateQueuesEachAppOnce) {
    Launcher l;
    l.install("alpha", "1.2.0");
    l.install("gamma", "2.0.0");
    l.app.settings.auto_update = true;
    l.app.settings.notify = false;
    // Gamma is queued by hand before the checks, so the first check may add only alpha and the
    // second nothing. The jobs stay queued because run_job_queue is not called.
    l.act(action::Update{"gamma"});
    l.act(action::CheckNow{});
    l.act(action::CheckNow{});
    ASSERT_EQ(l.app.jobs.size(), 2u);
    EXPECT_EQ(l.app.jobs[0].app_id, "gamma");
    EXPECT_EQ(l.app.jobs[1].app_id, "alpha");
    EXPECT_EQ(l.app.jobs[1].kind, JobKind::Update);
}

TEST(UpdateCheck, UnreadableCatalogIsReportedAndReplacedByTheBuiltIn) {
    Launcher l;
    // The table header lacks its second closing bracket, so parsing fails.
    ASSERT_TRUE(platform::write_file(l.f.roaming() / "catalog.toml", "[[apps]\n"));
    l.act(action::CheckNow{});
    ASSERT_EQ(l.app.toasts.size(), 1u);
    // rfind from position 0 can match only at the start, so this tests the prefix and leaves the
    // parser's own wording open.
    EXPECT_EQ(l.app.toasts[0].text.rfind("The catalog couldn't be read: ", 0), 0u);
    // Six apps come from the built-in catalog, three from kCatalog; the count tells which one is
    // in use.
    EXPECT_EQ(l.app.apps().size(), 6u);
    EXPECT_TRUE(l.app.catalog_error);

    // Each check reads the file again, so repairing it is enough to drop the built-in catalog and
    // clear the error.
    ASSERT_TRUE(platform::write_file(l.f.roaming() / "catalog.toml", kCatalog));
    l.act(action::CheckNow{});
    EXPECT_EQ(l.app.apps().size(), 3u);
    EXPECT_FALSE(l.app.catalog_error);
}

TEST(UpdateCheck, ScheduleFollowsTheIntervalAndWaitsOutAClockSetBack) {
    Launcher l;
    l.app.settings.check_every = CheckEvery::Hour;
    // One second short of the hour: 3599 s have passed, and the check falls due at exactly 3600.
    l.app.settings.last_check = l.f.time->wall - 3599;
    advance_frame(l.app);
    EXPECT_FALSE(l.app.checking_until);
    l.f.time->advance(std::chrono::seconds(1));
    advance_frame(l.app);
    EXPECT_TRUE(l.app.checking_until);
    EXPECT_EQ(l.app.settings.last_check, l.f.time->wall);
    EXPECT_EQ(finish_frame(l.app), kBusyRepaint);

    // The indicator ends 0.9 s later.
    l.f.time->advance(std::chrono::milliseconds(900));
    advance_frame(l.app);
    EXPECT_FALSE(l.app.checking_until);

    // A clock set back a day waits until it passes the last check plus the interval.
    const auto checked = *l.app.settings.last_check;
    // The time since the last check is now -86400 s, which must count as not due and must not
    // rewrite last_check.
    l.f.time->wall = checked - 86400;
    advance_frame(l.app);
    EXPECT_EQ(l.app.settings.last_check, checked);

    l.app.settings.check_every = CheckEvery::Never;
    // Ten days later an hourly check would be long due, so only the Never setting holds it back.
    l.f.time->wall = checked + 10 * 86400;
    advance_frame(l.app);
    EXPECT_EQ(l.app.settings.last_check, checked);
}

TEST(UpdateCheck, LastChecksAtTheEndsOfTheRangeDoNotOverflow) {
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    // From kMin to a positive time, the plain difference doesn't fit in 64 bits, and neither does
    // kMax plus an hour. The other rows test the limit itself: -1 to 3599 is 3600 s and due, 1 to
    // 3600 is 3599 s and not.
    const struct {
        std::int64_t last_check;
        std::int64_t wall;
        bool due;
    } cases[] = {
        {kMin, 1'780'000'000, true},  {kMin, kMax, true}, {kMin, 0, true},
        {kMax, 1'780'000'000, false}, {kMax, 0, false},   {kMax - 3599, kMax, false},
        {kMax - 3600, kMax, true},    {-1, 3599, true},   {1, 3600, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.last_check) + " at " + std::to_string(c.wall));
        Launcher l;
        l.app.settings.check_every = CheckEvery::Hour;
        l.app.settings.last_check = c.last_check;
        l.f.time->wall = c.wall;
        advance_frame(l.app);
        EXPECT_EQ(l.app.checking_until.has_value(), c.due);
        // A check that is not due must leave the stored time as it was, even at the ends of the
        // range.
        EXPECT_EQ(l.app.settings.last_check, c.due ? c.wall : c.last_check);
    }
}

TEST(Frame, SavesDirtyFilesAndPicksTheRepaintDelay) {
    Launcher l;
    EXPECT_EQ(finish_frame(l.app), kIdleRepaint);
    l.act(action::Pin{"alpha"});
    (void)finish_frame(l.app);
    // Read back from disk, which shows that finish_frame wrote the file and didn't just clear the
    // flag.
    EXPECT_EQ(load_settings(l.f.roaming() / "settings.json").pinned, std::vector<std::string>{"alpha"});
    EXPECT_FALSE(l.app.settings_dirty);

    // A toast on screen is enough for the short repaint delay, with no job or check running.
    l.app.toast("hello");
    EXPECT_EQ(finish_frame(l.app), kBusyRepaint);
}

}  // namespace
}  // namespace ov

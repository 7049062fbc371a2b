/*
 * Drives the settings window with simulated clicks and keys, finding controls by the text painted
 * in the last frame. A test opens the window, acts on it through the harness, and then reads the
 * result from app.settings, the settings_dirty flag, app.actions or the text now shown. The
 * harness gets the fixture's draw function with each input, so what that function does with queued
 * actions decides what a test can see. One derived fixture replaces it to apply all actions,
 * another runs the same window on screens of different heights.
 */
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/launcher_app.h"
#include "gui/harness.h"
#include "gui/screen_text.h"
#include "platform/files.h"
#include "platform/process.h"
#include "store/paths.h"
#include "support/app_fixture.h"
#include "support/temp_dir.h"
#include "views/views.h"

namespace ov {
namespace {

namespace text = test::screen_text;

// The members are built in the order they are declared: app comes from fixture, and draw refers to
// app through this, so app has to stay below fixture.
class SettingsWindow : public ::testing::Test {
protected:
    // At 2000 points the whole body fits without scrolling, so each label is painted and can be
    // found. On a lower screen the rows near the end would be cut off.
    explicit SettingsWindow(float height = 2000) : h(1440, height) {
        app.settings_dirty = false;  // raised at start so the first frame saves
    }

    // Opens the window and lets it settle: a new modal is laid out unseen first.
    void open() {
        app.settings_open = true;
        for (int i = 0; i < 3; ++i) h.frame(draw);
    }
    // Clicks the first place (in painting order) where `label` shows, after the
    // two frames the window takes to fit a change of its content (the body's
    // height sizes the scroll area, which sizes the window).
    void click(std::string_view label) {
        h.frame(draw);
        h.frame(draw);
        const std::vector<ui::Rect> places = text::find(label);
        // A failed ASSERT returns from this helper alone; the calling test goes on, and its later
        // checks may fail as a result.
        ASSERT_FALSE(places.empty()) << "not shown: " << label;
        h.click(ui::center(places[0]), draw);
        // One more frame, so that text looked up after the click shows its effect.
        h.frame(draw);
    }

    // The window's box: its content starts 24 points in.
    ImRect box() const {
        // Before the window was first drawn there is nothing by that name, and the box is empty.
        const ImGuiWindow* w = ImGui::FindWindowByName("##settings");
        return w ? w->Rect() : ImRect();
    }
    // The scroll area that holds the body, taken as the window's first child; null while there is
    // none.
    const ImGuiWindow* body_area() const {
        const ImGuiWindow* w = ImGui::FindWindowByName("##settings");
        return w && !w->DC.ChildWindows.empty() ? w->DC.ChildWindows[0] : nullptr;
    }

    test::AppFixture fixture;
    LauncherApp app = fixture.make();
    test::Harness h;
    // Closing is a queued action, so it is carried out here or the window would stay open. Other
    // actions are left in app.actions for the tests to look at. It is a std::function so that a
    // derived fixture can put another one in its place.
    std::function<void()> draw = [this] {
        if (app.settings_open) draw_settings_window(app);
        test::carry_out<action::CloseSettings>(app);
    };
};

TEST_F(SettingsWindow, OpeningAndClosingUntouchedChangesNothing) {
    const Settings before = app.settings;
    open();
    EXPECT_TRUE(text::shown("Settings"));
    EXPECT_TRUE(text::shown("Open catalog file"));
    click("Install new apps as");  // a label, not a control
    h.key(ImGuiKey_Escape, draw);
    EXPECT_FALSE(app.settings_open);
    EXPECT_FALSE(app.settings_dirty);
    EXPECT_EQ(app.settings, before);
    // The close action was queued by Escape and already carried out by draw, so nothing may be
    // left.
    EXPECT_TRUE(app.actions.empty());
}

// The whole Settings value is compared, so a control that also touched another setting would fail
// its case.
TEST_F(SettingsWindow, EachControlChangesExactlyItsSetting) {
    struct Case {
        // For a drop-down the first click opens the list by its current value and the second picks
        // from it.
        std::vector<std::string_view> clicks;
        std::function<void(Settings&)> start;  // the settings before the clicks
        std::function<void(Settings&)> change;
    };
    const auto none = [](Settings&) {};
    // A case needs its own start where its target is the default. "Light", for example, begins
    // from Dark, since choosing the current value is no change and would not raise the dirty flag.
    const Case cases[] = {
        {{"Match system"}, none, [](Settings& s) { s.theme = Theme::System; }},
        {{"Dark"}, none, [](Settings& s) { s.theme = Theme::Dark; }},
        {{"Light"}, [](Settings& s) { s.theme = Theme::Dark; }, [](Settings& s) { s.theme = Theme::Light; }},
        {{"English"}, none, [](Settings& s) { s.language = Language::English; }},
        {{"Español"}, none, [](Settings& s) { s.language = Language::Spanish; }},
        {{"Automatic"},
         [](Settings& s) { s.language = Language::English; },
         [](Settings& s) { s.language = Language::Auto; }},
        {{"Every hour", "Every 4 hours"}, none, [](Settings& s) { s.check_every = CheckEvery::FourHours; }},
        {{"Every hour", "Every day"}, none, [](Settings& s) { s.check_every = CheckEvery::Day; }},
        {{"Every hour", "Only when I ask"}, none, [](Settings& s) { s.check_every = CheckEvery::Never; }},
        {{"Only when I ask", "Every hour"},
         [](Settings& s) { s.check_every = CheckEvery::Never; },
         [](Settings& s) { s.check_every = CheckEvery::Hour; }},
        {{"Automatically download and install updates"}, none, [](Settings& s) { s.auto_update = true; }},
        {{"Ask for permission once when updating all apps"}, none, [](Settings& s) { s.batch_updates = true; }},
        {{"Notify me when an installed app has an update"}, none, [](Settings& s) { s.notify = false; }},
        {{"Include pre-releases (betas and release candidates)"}, none, [](Settings& s) { s.prereleases = true; }},
        {{"Nightly"}, none, [](Settings& s) { s.launcher_version = LauncherChannel::Nightly; }},
        {{"Stable"},
         [](Settings& s) { s.launcher_version = LauncherChannel::Nightly; },
         [](Settings& s) { s.launcher_version = LauncherChannel::Stable; }},
        {{"Keep running when the window is closed"}, none, [](Settings& s) { s.close_to_tray = false; }},
        {{"Hide community apps"}, none, [](Settings& s) { s.hide_community_apps = true; }},
    };
    const Settings initial = app.settings;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.clicks.back()));
        c.start(app.settings);
        // Copied after start has run, so the expected value differs from the starting one by this
        // case's change alone.
        Settings expected = app.settings;
        c.change(expected);
        app.settings_dirty = false;
        // From the second case on the window is still open; the frames drawn here let it show the
        // settings just put back.
        open();
        for (const std::string_view label : c.clicks) click(label);
        EXPECT_EQ(app.settings, expected);
        EXPECT_TRUE(app.settings_dirty);
        EXPECT_TRUE(app.settings_open);
        app.settings = initial;
    }
}

TEST_F(SettingsWindow, ThePackageFormatSaysItNeedsWindowsAndStaysAsStored) {
    // Windows Installer packages install only where Windows programs run.
    if (platform::runs_windows_programs()) GTEST_SKIP() << "Windows offers both formats";
    // With either format stored, one of the two clicks below names the other one.
    for (const PackageKind stored : {PackageKind::Msi, PackageKind::Zip}) {
        app.settings.preferred_kind = stored;
        const Settings before = app.settings;
        app.settings_dirty = false;
        open();
        EXPECT_TRUE(text::shown("Installer packages (.msi) need Windows; here apps are installed portable."));
        click("Installer (.msi)");
        click("Portable (.zip)");
        EXPECT_EQ(app.settings, before);
        // With Zip stored, a working control would go to Msi and back and leave the settings
        // equal; the dirty flag would still give it away.
        EXPECT_FALSE(app.settings_dirty);
        // Closed here so that the next pass opens the window anew with the other stored format.
        h.key(ImGuiKey_Escape, draw);
    }
}

TEST_F(SettingsWindow, ChoosingTheCurrentValueIsNoChange) {
    const Settings before = app.settings;
    open();
    click("Light");
    click("Every hour");  // opens the list
    EXPECT_TRUE(text::shown("Every day"));
    EXPECT_EQ(text::find("Every hour").size(), 2u);  // the closed text and the choice
    // The list is painted after the closed text, so the second match is the choice in the list.
    h.click(ui::center(text::find("Every hour")[1]), draw);
    h.frame(draw);
    EXPECT_FALSE(text::shown("Every day"));
    EXPECT_EQ(app.settings, before);
    EXPECT_FALSE(app.settings_dirty);
}

TEST_F(SettingsWindow, SpanishKeepsTheLanguageNames) {
    // The window's texts follow this flag, while the stored language stays as it was until
    // "Español" is clicked.
    app.spanish = true;
    open();
    EXPECT_TRUE(text::shown("Ajustes"));
    EXPECT_TRUE(text::shown("Automático"));
    // A language is named in itself, so that someone who cannot read the current one still finds
    // their own.
    EXPECT_TRUE(text::shown("English"));
    EXPECT_TRUE(text::shown("Español"));
    click("Español");
    EXPECT_EQ(app.settings.language, Language::Spanish);
}

// A full folder path on this system.
#ifdef _WIN32
constexpr std::string_view kFullFolder = "C:\\srv\\apps";
#else
constexpr std::string_view kFullFolder = "/srv/apps";
#endif

TEST_F(SettingsWindow, InstallFolderIsStoredTrimmedAndUseDefaultClearsIt) {
    open();
    // The start of it: a test's temporary folder on Windows is longer than the entry.
    const std::string hint =
        ("System default \u2014 " + platform::path_to_utf8(Paths::default_install_root())).substr(0, 40);
    // The cut at 40 counts bytes: "System default", the dash and its two spaces take 19, as the
    // dash alone is three in UTF-8, which leaves up to 21 for the path.
    ASSERT_TRUE(text::shown(hint));
    click("System default");  // the entry, showing its hint
    h.type("  " + std::string(kFullFolder) + " ", draw);
    // The two spaces in front and the one behind are left out of the stored value.
    EXPECT_EQ(app.settings.install_root, kFullFolder);
    EXPECT_TRUE(app.settings_dirty);
    h.type("X", draw);  // the space typed before stays inside the text
    // The entry keeps its own text apart from the stored one. Refilled from the trimmed value
    // after each key, it would give the folder name with the X joined on.
    EXPECT_EQ(app.settings.install_root, std::string(kFullFolder) + " X");

    app.settings_dirty = false;
    click("Use default");
    // No value stands for the default folder, not an empty string.
    EXPECT_EQ(app.settings.install_root, std::nullopt);
    EXPECT_TRUE(app.settings_dirty);
    EXPECT_TRUE(text::shown(hint));

    // White space alone means the default folder.
    click("System default");
    h.type("   ", draw);
    EXPECT_EQ(app.settings.install_root, std::nullopt);
}

TEST_F(SettingsWindow, ARelativeInstallFolderIsRefusedWithAHint) {
    const std::string hint =
        "Enter a full folder path, such as " + platform::path_to_utf8(Paths::default_install_root()) + ".";
    open();
    click("System default");
    h.type("apps", draw);
    h.frame(draw);
    // The refused text is not stored, not even for a moment that would raise the dirty flag.
    EXPECT_EQ(app.settings.install_root, std::nullopt);
    EXPECT_FALSE(app.settings_dirty);
    EXPECT_TRUE(text::shown("apps"));  // the entry keeps what was typed
    EXPECT_TRUE(text::shown(hint));

    // A full path is taken, and the hint goes.
    click("Use default");
    // The entry is found by its hint, which shows while it is empty, hence the click on "Use
    // default" just before.
    click("System default");
    h.type(std::string(kFullFolder), draw);
    h.frame(draw);
    EXPECT_EQ(app.settings.install_root, kFullFolder);
    EXPECT_FALSE(text::shown(hint));

    // A relative folder from the file is shown with the hint and left as it is.
    click("Automatic");  // away from the entry, onto the language already chosen
    app.settings.install_root = "apps";
    app.settings_dirty = false;
    h.frame(draw);
    h.frame(draw);
    EXPECT_TRUE(text::shown(hint));
    EXPECT_EQ(app.settings.install_root, "apps");
    // Showing a refused value must not write it back or clear it: drawing alone changes no
    // setting.
    EXPECT_FALSE(app.settings_dirty);
}

TEST_F(SettingsWindow, EntryShowsTheStoredFolder) {
    // Display is what counts here, so a Windows path does on every system.
    app.settings.install_root = "D:\\Suite";
    open();
    EXPECT_TRUE(text::shown("D:\\Suite"));
    EXPECT_FALSE(text::shown("System default"));
    EXPECT_FALSE(app.settings_dirty);
}

TEST_F(SettingsWindow, HiddenAppsShowNamesAndUnhideRemovesEveryOccurrence) {
    // "ghost" is an id the catalog does not know and stands here twice; "heron" is known and shows
    // under its app's name.
    app.settings.hidden = {"ghost", "heron", "ghost"};
    open();
    EXPECT_FALSE(text::shown("None"));
    EXPECT_EQ(text::find("ghost").size(), 2u);  // an unknown id shows as itself
    ASSERT_EQ(text::find("Orvane Heron").size(), 1u);
    // One button for each entry, duplicates included, in the order of the rows.
    const std::vector<ui::Rect> buttons = text::find("Unhide App");
    ASSERT_EQ(buttons.size(), 3u);

    h.click(ui::center(buttons[0]), draw);  // the first "ghost" row
    h.frame(draw);
    // Unhiding goes by id, not by row: one click takes out both "ghost" entries and leaves
    // "heron".
    EXPECT_EQ(app.settings.hidden, std::vector<std::string>{"heron"});
    EXPECT_TRUE(app.settings_dirty);
    EXPECT_FALSE(text::shown("ghost"));

    click("Unhide App");
    EXPECT_TRUE(app.settings.hidden.empty());
    EXPECT_TRUE(text::shown("None"));
}

TEST_F(SettingsWindow, NoneWhenNothingIsHidden) {
    open();
    const std::vector<ui::Rect> label = text::find("Apps you hid");
    const std::vector<ui::Rect> none = text::find("None");
    ASSERT_EQ(label.size(), 1u);
    ASSERT_EQ(none.size(), 1u);
    // Tops grow downwards, so this puts "None" below its label.
    EXPECT_GT(none[0].top, label[0].bottom);
    EXPECT_FALSE(text::shown("Unhide App"));
}

TEST_F(SettingsWindow, CatalogPathAndOpenCatalogFile) {
    open();
    EXPECT_TRUE(text::shown(app.paths.catalog().string()));
    click("Open catalog file");
    // The fixture's draw carries out closing alone, so the request to open the file is still in
    // the queue and nothing is really opened.
    ASSERT_EQ(app.actions.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<action::OpenCatalog>(app.actions[0]));
    EXPECT_FALSE(app.settings_dirty);
}

TEST_F(SettingsWindow, ClosesByButtonAndOutsideClick) {
    open();
    const ImRect b = box();
    // The button is reached by position: its centre lies 15 points in from the right and top edges
    // of the 600 point wide content. That makes 609 across and 39 down from the window's corner.
    const ImVec2 close{b.Min.x + 24 + 600 - 15, b.Min.y + 24 + 15};
    h.move(close, draw);
    h.frame(draw);
    // The pointer resting on the button brings up its tooltip, which also proves that the position
    // is right.
    EXPECT_TRUE(text::shown("Close (Esc)"));
    h.click(close, draw);
    EXPECT_FALSE(app.settings_open);

    open();
    // Five points down is still in the 24 point margin: part of the window, though no control is
    // there, so the click must not count as outside.
    h.click({box().Min.x + 100, box().Min.y + 5}, draw);  // inside the margin
    EXPECT_TRUE(app.settings_open);
    h.click({5, 5}, draw);
    EXPECT_FALSE(app.settings_open);

    // Nothing of the modal stays behind to hold the pointer.
    bool clicked = false;
    // A test control in the screen's corner is drawn along with the closed window. It sees the
    // click if the modal has let go of the pointer, and the flag gathers it from whichever frame
    // reports it.
    h.click({20, 20}, [&] {
        draw();
        clicked |= ui::interact(ImGui::GetID("below"), {0, 0, 40, 40}).clicked;
    });
    EXPECT_TRUE(clicked);

    // Having been closed twice, the window must still open normally.
    open();
    EXPECT_TRUE(text::shown("Settings"));
    EXPECT_FALSE(app.settings_dirty);
}

TEST_F(SettingsWindow, EscapeClosesTheListBeforeTheWindow) {
    open();
    click("Every hour");
    ASSERT_TRUE(text::shown("Only when I ask"));
    h.key(ImGuiKey_Escape, draw);
    EXPECT_TRUE(app.settings_open);
    EXPECT_FALSE(text::shown("Only when I ask"));
    h.key(ImGuiKey_Escape, draw);
    EXPECT_FALSE(app.settings_open);
    // Leaving the list with Escape picks nothing.
    EXPECT_EQ(app.settings.check_every, CheckEvery::Hour);
}

// The login item is changed by an action, applied after drawing as in a frame.
class SettingsWindowLoginItem : public SettingsWindow {
protected:
    // Skipped from SetUp, because GoogleTest then leaves out the test body.
    void SetUp() override {
#ifdef _WIN32
        GTEST_SKIP() << "the Run key is tested in the Windows platform suite";
#endif
    }
    // Applies the whole queue rather than closing alone, so a click on the checkbox really writes
    // or removes the login entry within the same frame.
    SettingsWindowLoginItem() {
        draw = [this] {
            if (app.settings_open) draw_settings_window(app);
            apply_actions(app);
        };
    }
    test::TempDir config;
    // Declared after config, whose path it needs. The base class has made app before this variable
    // is set, so the tests rely on the autostart folder being looked up when the action runs.
    test::ScopedEnv xdg{"XDG_CONFIG_HOME", config.path().c_str()};
};

TEST_F(SettingsWindowLoginItem, FailureRevertsTheCheckboxAndToasts) {
    // A file where the autostart folder should be: the entry cannot be written.
    ASSERT_TRUE(platform::write_file(config.path() / "autostart", "not a folder"));
    open();
    click("Start Suite OV when I log in");
    // The click ticked the box, and the failed action took the tick back, so the setting matches
    // what the system has.
    EXPECT_FALSE(app.settings.start_at_login);
    ASSERT_EQ(app.toasts.size(), 1u);
    EXPECT_TRUE(app.toasts[0].text.starts_with("Couldn't change the login item: ")) << app.toasts[0].text;
    // Longer than the prefix, so the toast also says why.
    EXPECT_GT(app.toasts[0].text.size(), std::string("Couldn't change the login item: ").size());
}

TEST_F(SettingsWindowLoginItem, SuccessWritesAndRemovesTheEntry) {
    const auto entry = config.path() / "autostart" / "suite-ov.desktop";
    app.settings.start_at_login = true;  // but no entry exists: removing it is no error
    open();
    // This first click unticks the box; the next one ticks it and makes the entry, and the last
    // removes it again.
    click("Start Suite OV when I log in");
    EXPECT_FALSE(app.settings.start_at_login);
    EXPECT_TRUE(app.toasts.empty());

    click("Start Suite OV when I log in");
    EXPECT_TRUE(app.settings.start_at_login);
    EXPECT_TRUE(app.settings_dirty);
    EXPECT_TRUE(std::filesystem::exists(entry));

    click("Start Suite OV when I log in");
    EXPECT_FALSE(app.settings.start_at_login);
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_TRUE(app.toasts.empty());
}

// The body scrolls inside an area at most max(screen height − 120, 300) tall.
struct AreaCase {
    float screen;
    // The exact height expected of the scroll area when the body is taller than it.
    float area;  // 0: as tall as the body
};

class SettingsWindowArea : public SettingsWindow, public ::testing::WithParamInterface<AreaCase> {
protected:
    // GoogleTest sets the parameter before it makes the fixture, so GetParam can be used in the
    // constructor.
    SettingsWindowArea() : SettingsWindow(GetParam().screen) {}
};

TEST_P(SettingsWindowArea, HeightFollowsTheScreen) {
    open();
    const ImGuiWindow* area = body_area();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->Size.x, 600);
    if (GetParam().area > 0) {
        EXPECT_EQ(area->Size.y, GetParam().area);
        EXPECT_GT(area->ScrollMax.y, 0);
        // The row is near the end of the body and scrolled out of view, so none of its text is
        // painted.
        EXPECT_FALSE(text::shown("Open catalog file"));
    } else {
        // Nothing to scroll: the area is as tall as the body, and its last rows show.
        EXPECT_EQ(area->ScrollMax.y, 0);
        EXPECT_TRUE(text::shown("Open catalog file"));
    }
    EXPECT_LE(box().GetHeight(), GetParam().screen);
}

// 748 − 120 is 628 and 480 − 120 is 360. 400 − 120 would be 280, so the least height of 300 holds.
// 2000 − 120 is 1880, more than the body needs, so there the body sets the height.
INSTANTIATE_TEST_SUITE_P(Screens, SettingsWindowArea,
                         ::testing::Values(AreaCase{748, 628}, AreaCase{480, 360}, AreaCase{400, 300},
                                           AreaCase{2000, 0}));

}  // namespace
}  // namespace ov

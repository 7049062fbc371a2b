// A feed past its expires: still shown, under a bar that says since when it is out of
// date; installs and updates from it are paused and their buttons say why, while
// installed apps still open.
#include <gtest/gtest.h>

#include <imgui.h>

#include <string>
#include <variant>

#include "engine/controls.h"
#include "engine/launcher_app.h"
#include "gui/harness.h"
#include "gui/screen_text.h"
#include "jobs/feed.h"
#include "support/app_fixture.h"
#include "views/views.h"

namespace ov {
namespace {

namespace text = test::screen_text;

constexpr float kWidth = 1440, kHeight = 748;
constexpr ui::Rect kListArea{0, 48, kWidth, kHeight - 34};

class FeedExpired : public ::testing::Test {
protected:
    void SetUp() override {
        const auto feed = test::apps_from(R"(
[[apps]]
id = "heron"
name = "Orvane Heron"
releases = [{ version = "2.0.0", sha256 = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef", size = 10 }]

[[apps]]
id = "finch"
name = "Feed Finch"
releases = [{ version = "5.0.0", sha256 = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef", size = 10 }]

[[apps]]
id = "wren"
name = "Feed Wren"
program = "wren"
releases = [{ version = "1.0.0", sha256 = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef", size = 10 }]
)");
        app.settings.view = View::Grid;
        // Only the two apps added below count as installed, giving one app per state: heron at
        // 1.0.0 with 2.0.0 in the feed has an update, finch is not installed, and wren is already
        // at its newest release.
        app.installed.apps.clear();
        InstalledApp old;
        old.version = "1.0.0";
        app.installed.apps["heron"] = old;
        app.installed.apps["wren"] = old;
        // The bar takes its name for the feed from this address: only the host,
        // catalog.example.org, is shown.
        app.feed.cache = FeedCache{"https://catalog.example.org/suite.toml", "", "", 3, fx.time->wall};
        app.feed.published = fx.time->wall - 30 * 3600;
        // Three hours back on the fixture's clock, which the bar must turn into "3 h ago".
        app.feed.expires = fx.time->wall - 3 * 3600;
        app.feed.apps = feed;
        app.set_apps(merge_apps(feed, {}));
    }

    // app is made by fx, so fx has to be declared first; members are built in this order and
    // destroyed in reverse.
    test::AppFixture fx;
    LauncherApp app = fx.make();
    test::Harness h{kWidth, kHeight};
};

TEST_F(FeedExpired, TheBarSaysSinceWhenAndTheButtonsSayWhy) {
    // Holds app by reference, so later changes to it, such as the language or the expiry, show in
    // the next frame drawn.
    const auto draw = [&] { draw_list_area(app, kListArea); };
    h.frame(draw);
    EXPECT_TRUE(
        text::shown("The feed of catalog.example.org went out of date 3 h ago; updates from it are paused "
                    "until its publisher renews it."));
    EXPECT_TRUE(text::shown("Installed apps still open as usual."));
    // The install and the update are paused and say why; the installed app opens.
    const auto paused = text::find("Paused: feed out of date");
    EXPECT_EQ(paused.size(), 2u);
    // Counts the labels that start lower than the bar's text, leaving out matches higher up. With
    // no bar on screen it counts them all, so a missing bar cannot hide a live button.
    const auto below_bar = [&](std::string_view label) {
        const auto bar = text::find("Installed apps still open as usual.");
        std::size_t n = 0;
        for (const ui::Rect& r : text::find(label)) n += bar.empty() || r.top > bar[0].bottom;
        return n;
    };
    EXPECT_EQ(below_bar("Install"), 0u);
    EXPECT_EQ(below_bar("Update"), 0u);
    // Without a match the loop below would click nothing and the check for no actions would pass
    // emptily.
    ASSERT_FALSE(paused.empty());
    for (const ui::Rect& r : paused) h.click(ui::center(r), draw);
    EXPECT_TRUE(app.actions.empty());
    const auto open = text::find("Open");
    ASSERT_FALSE(open.empty());
    h.click(ui::center(open.back()), draw);
    ASSERT_EQ(app.actions.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<action::Open>(app.actions[0]));
    app.actions.clear();

    // Nothing is queued from it: not by hand, not by the update list.
    EXPECT_TRUE(app.update_list().empty());
    // Called directly, past the buttons, so the pause has to hold in queue itself as well as in
    // the views.
    app.queue("finch", JobKind::Install, std::nullopt);
    app.queue("heron", JobKind::Update, std::nullopt);
    EXPECT_TRUE(app.jobs.empty());
    for (const MenuItem& item : more_menu(app, *app.find_app("wren"))) EXPECT_NE(item.label, "Reinstall");

    // In Spanish.
    app.spanish = true;
    h.frame(draw);
    EXPECT_TRUE(
        text::shown("La fuente de catalog.example.org caducó hace 3 h; sus actualizaciones quedan en pausa "
                    "hasta que quien la publica la renueve."));
    EXPECT_EQ(text::find("En pausa: fuente caducada").size(), 2u);
    app.spanish = false;

    // Renewed: the bar goes, the buttons come back.
    app.feed.expires = fx.time->wall + 86400;
    h.frame(draw);
    EXPECT_FALSE(text::shown("Installed apps still open as usual."));
    EXPECT_TRUE(text::shown("Install"));
    EXPECT_TRUE(text::shown("Update"));
    // Finch is not installed and wren has nothing newer, so heron is the only update.
    EXPECT_EQ(app.update_list(), std::vector<std::string>{"heron"});
}

// The table's row buttons and the details drawer say the same.
TEST_F(FeedExpired, TheTableAndTheDrawerPauseToo) {
    // Adds up both spellings because the label may be drawn in capitals; either one counts.
    const auto paused = [] {
        return text::find("Paused: feed out of date").size() + text::find("PAUSED: FEED OUT OF DATE").size();
    };
    app.settings.view = View::Table;
    const auto table = [&] { draw_list_area(app, kListArea); };
    h.frame(table);
    const auto expired = text::find("FEED EXPIRED");
    EXPECT_EQ(expired.size(), 2u);
    for (const ui::Rect& r : expired) h.click(ui::center(r), table);
    EXPECT_TRUE(app.actions.empty());

    app.details = "heron";
    const auto drawer = [&] { draw_details(app, {0, 0, kWidth, kHeight}); };
    h.frame(drawer);
    h.frame(drawer);
    EXPECT_EQ(paused(), 1u);
    EXPECT_FALSE(text::shown("Install version 2.0.0"));
    EXPECT_FALSE(text::shown("INSTALL VERSION 2.0.0"));
    // Heron covered an installed app with a newer release; finch covers one that is not installed.
    app.details = "finch";
    h.frame(drawer);
    h.frame(drawer);
    EXPECT_EQ(paused(), 1u);
}

}  // namespace
}  // namespace ov

/*
 * Draws the table view in a test harness, clicks at computed pixel positions and checks both the
 * text on screen and the launcher's state. The fixture holds one app per status, and its helpers
 * turn an app id into the point of its row or button. A click shows up either as an entry in
 * app.actions or as a change in app.settings. Nothing here consumes the actions, so a test that
 * expects several in turn clears the list between clicks. The last test draws the whole list area
 * instead, to check that rows hold still under the pointer.
 */
#include "views/table_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/launcher_app.h"
#include "engine/list_model.h"
#include "gui/harness.h"
#include "gui/screen_text.h"
#include "support/app_fixture.h"
#include "views/views.h"

namespace ov {
namespace {

// SetUp completes the states: "fresh" is not installed, "current" has its latest 1.0.0, "stale"
// has 1.0.0 while 2.0.0 is out, "soon" has no release, and "working" has an install queued.
constexpr std::string_view kCatalog = R"(
[[apps]]
id = "fresh"
name = "Orvane Fresh"
publisher = "Orvane"
releases = [{ version = "2.0.0", date = "2026-03-01" }]

[[apps]]
id = "current"
name = "Orvane Current"
releases = [{ version = "1.0.0", date = "2026-01-01" }]

[[apps]]
id = "stale"
name = "Orvane Stale"
releases = [{ version = "2.0.0", date = "2026-02-01" }, { version = "1.0.0", date = "2025-12-01" }]

[[apps]]
id = "soon"
name = "Orvane Soon"
coming_soon = true

[[apps]]
id = "working"
name = "Orvane Working"
releases = [{ version = "1.0.0", date = "2026-01-01" }]
)";

constexpr float kWidth = 1440, kHeight = 748;
// Left, top, right, bottom: the area runs from y = 48 down to 748 - 34 = 714.
constexpr ui::Rect kArea{0, 48, kWidth, kHeight - 34};
// The header row's vertical middle and the top of the first row.
constexpr float kHeaderMid = kArea.top + 12 + 17;
// 48 + 12 + 34 - 1 = 93, so the first row overlaps the 34-high header by one pixel.
constexpr float kBodyTop = kArea.top + 12 + 34 - 1;

// Adding 100000 and dropping the leading 1 pads the number to five digits: 7 gives "App 00007".
// Names therefore sort in number order; the ids are not padded.
AppEntry numbered_app(int i) {
    AppEntry e;
    e.id = "app" + std::to_string(i);
    e.name = "App " + std::to_string(100000 + i).substr(1);
    return e;
}

class TableTest : public ::testing::Test {
protected:
    // The settings are reset before the view is chosen, because the reset would undo that choice.
    void SetUp() override {
        app.set_apps(test::apps_from(kCatalog));
        app.installed.apps.clear();
        app.installed.apps["current"].version = "1.0.0";
        app.installed.apps["stale"].version = "1.0.0";
        app.queue("working", JobKind::Install, std::nullopt);
        app.settings = {};
        app.settings.view = View::Table;
    }

    // The middle of the row that shows `id`, at horizontal position `x`.
    ImVec2 row_point(std::string_view id, float x) const {
        // The index comes from the model's present order, so a point goes stale once the order
        // changes. Rows are 56 high: the third one (index 2) has its middle at 93 + 112 + 28 =
        // 233. An unlisted id fails the test, yet still returns a point just below the last row.
        const std::vector<std::string> ids = visible_groups(app).joined();
        const auto at = std::find(ids.begin(), ids.end(), id);
        EXPECT_NE(at, ids.end()) << id;
        return {x, kBodyTop + 56 * float(at - ids.begin()) + 28};
    }

    // Where each row's main button sits: left of the 34-wide "more" button.
    ImVec2 main_button_point(std::string_view id) const { return row_point(id, kWidth - 20 - 12 - 34 - 8 - 30); }

    int vertices_drawn() {
        h.frame(draw);
        return ImGui::GetDrawData()->TotalVtxCount;
    }

    // fx stands first because app is made from it and members are destroyed in reverse order. The
    // lambda reads app through `this` at each call, so a test's changes show in its next frame.
    test::AppFixture fx;
    LauncherApp app = fx.make();
    test::Harness h{kWidth, kHeight};
    std::function<void()> draw = [this] { draw_table(app, kArea); };
};

// The name column switches between two keys, NameAz and NameZa, with the flag left false. The
// other columns have one key each and flip sort_descending. A newly chosen column starts
// ascending, so going from Author descending to Released must clear the flag.
TEST_F(TableTest, HeaderClicksSetTheSortKeyAndDirection) {
    struct Case {
        SortKey sort;
        bool descending;
        float column_x;
        SortKey want_sort;
        bool want_descending;
    };
    const float app_x = 200, status_x = 650, released_x = 930, author_x = 1140;
    const Case cases[] = {
        {SortKey::Status, false, app_x, SortKey::NameAz, false},
        {SortKey::NameAz, false, app_x, SortKey::NameZa, false},
        {SortKey::NameZa, false, app_x, SortKey::NameAz, false},
        {SortKey::Suite, false, status_x, SortKey::Status, false},
        {SortKey::Status, false, status_x, SortKey::Status, true},
        {SortKey::Status, true, status_x, SortKey::Status, false},
        {SortKey::Author, true, released_x, SortKey::Released, false},
        {SortKey::Released, false, author_x, SortKey::Author, false},
    };
    for (const Case& c : cases) {
        // Each case sets its own starting state, so none depends on the click before it.
        app.settings.sort = c.sort;
        app.settings.sort_descending = c.descending;
        app.settings_dirty = false;
        h.click({c.column_x, kHeaderMid}, draw);
        EXPECT_EQ(app.settings.sort, c.want_sort) << c.column_x;
        EXPECT_EQ(app.settings.sort_descending, c.want_descending) << c.column_x;
        EXPECT_TRUE(app.settings_dirty);
        EXPECT_TRUE(app.actions.empty());
    }
}

// Here the state carries over from click to click, and the clicks follow at one spot. Each must
// count by itself, even where two could pass for a double click.
TEST_F(TableTest, ClickingStatusTwiceTogglesDescendingEachTime) {
    app.settings.sort = SortKey::Suite;
    h.click({650, kHeaderMid}, draw);
    EXPECT_EQ(app.settings.sort, SortKey::Status);
    EXPECT_FALSE(app.settings.sort_descending);
    h.click({650, kHeaderMid}, draw);
    EXPECT_TRUE(app.settings.sort_descending);
    h.click({650, kHeaderMid}, draw);
    EXPECT_FALSE(app.settings.sort_descending);
}

TEST_F(TableTest, ARowClickShowsTheAppsDetails) {
    // x = 700 is far left of the main button at 1336, so the click reaches the row itself.
    h.click(row_point("stale", 700), draw);
    ASSERT_EQ(app.actions.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<action::ShowDetails>(app.actions[0]));
    EXPECT_EQ(test::action_id(app.actions[0]), "stale");
}

TEST_F(TableTest, TheMainButtonQueuesTheActionOfTheStatus) {
    struct Case {
        std::string_view id;
        std::size_t want;  // index of the expected action in the variant
    };
    // A default-built action is enough to learn the index of its alternative; the id is compared
    // separately below.
    const Case cases[] = {
        {"fresh", Action(action::Install{}).index()},
        {"current", Action(action::Open{}).index()},
        {"stale", Action(action::Update{}).index()},
        {"working", Action(action::Cancel{}).index()},
    };
    for (const Case& c : cases) {
        app.actions.clear();
        h.click(main_button_point(c.id), draw);
        ASSERT_EQ(app.actions.size(), 1u) << c.id;
        EXPECT_EQ(app.actions[0].index(), c.want) << c.id;
        EXPECT_EQ(test::action_id(app.actions[0]), c.id);
        if (const auto* install = std::get_if<action::Install>(&app.actions[0])) {
            EXPECT_FALSE(install->version);
        }
    }
}

TEST_F(TableTest, ComingSoonButtonIsDisabled) {
    h.click(main_button_point("soon"), draw);
    // It neither acts nor passes the click to the row beneath it.
    EXPECT_TRUE(app.actions.empty());
    // The pointer keeps its plain arrow, so the disabled button does not look clickable either.
    EXPECT_EQ(h.cursor(), ImGuiMouseCursor_Arrow);
}

TEST_F(TableTest, RowsOutsideTheVisiblePartAreNotDrawn) {
    // With no jobs and nothing installed, the numbered rows share one status, and the two counts
    // differ only through the number of apps.
    app.jobs.clear();
    app.installed.apps.clear();
    std::vector<AppEntry> apps;
    for (int i = 0; i < 30; ++i) apps.push_back(numbered_app(i));
    app.set_apps(apps);
    const int thirty = vertices_drawn();
    for (int i = 30; i < 1000; ++i) apps.push_back(numbered_app(i));
    app.set_apps(std::move(apps));
    const int thousand = vertices_drawn();
    // Thirty rows already fill the body; the other 970 cost nothing.
    EXPECT_GT(thirty, 0);
    // A tenth of slack: if thirty rows took 5000 vertices, a thousand may take up to 5500. The
    // body is 714 - 93 = 621 high, room for about eleven rows.
    EXPECT_LE(thousand, thirty + thirty / 10);
}

TEST_F(TableTest, StatusTextsFollowTheStatus) {
    h.frame(draw);
    namespace text = test::screen_text;
    EXPECT_TRUE(text::shown("Available to install"));
    EXPECT_TRUE(text::shown("Installed \u00b7 up to date \u00b7 v1.0.0"));
    EXPECT_TRUE(text::shown("Update available \u00b7 1.0.0 \u2192 2.0.0"));
    EXPECT_TRUE(text::shown("Coming soon"));
    EXPECT_TRUE(text::shown("Waiting for other installs\u2026"));
    EXPECT_TRUE(text::shown("Mar 1, 2026"));  // the latest release of "fresh"
}

TEST_F(TableTest, TheActiveColumnShowsItsDirection) {
    struct Case {
        SortKey sort;
        bool descending;
        std::string_view label;
    };
    // For the name column the arrow follows the key and ignores the flag: NameAz with descending
    // set still points up.
    const Case cases[] = {
        {SortKey::NameAz, true, "APP \u2191"},    {SortKey::NameZa, false, "APP \u2193"},
        {SortKey::Status, true, "STATUS \u2193"}, {SortKey::Released, false, "RELEASED \u2191"},
        {SortKey::Author, true, "AUTHOR \u2193"},
    };
    for (const Case& c : cases) {
        app.settings.sort = c.sort;
        app.settings.sort_descending = c.descending;
        h.frame(draw);
        EXPECT_TRUE(test::screen_text::shown(c.label)) << c.label;
    }
    // Suite order belongs to no column, so no header may carry an arrow.
    app.settings.sort = SortKey::Suite;
    h.frame(draw);
    EXPECT_FALSE(test::screen_text::shown("\u2191"));
    EXPECT_FALSE(test::screen_text::shown("\u2193"));
}

TEST_F(TableTest, NoMatchesLeavesTheHeaderAndNoRows) {
    app.search = "nothing like this";
    h.frame(draw);
    EXPECT_TRUE(test::screen_text::shown("NO APPS MATCH"));
    // This is where the middle of the first row would be.
    h.click({700, kBodyTop + 28}, draw);
    EXPECT_TRUE(app.actions.empty());
    h.click({650, kHeaderMid}, draw);
    EXPECT_EQ(app.settings.sort, SortKey::Status);
}

}  // namespace
}  // namespace ov

namespace ov {
namespace {

// An install changes an app's place in the order. If that happened at once, the row under the
// pointer would be replaced by another, and a second click would act on the wrong app.
TEST_F(TableTest, AnInstallDoesNotMoveTheRowsUnderAPointerOverTheList) {
    app.set_apps(test::apps_from(R"(
[[apps]]
id = "alpha"
name = "Alpha"
[[apps]]
id = "bravo"
name = "Bravo"
[[apps]]
id = "charlie"
name = "Charlie"
)"));
    app.jobs.clear();
    app.installed.apps.clear();
    app.installed.apps["alpha"].version = "1.0.0";
    const auto list = [this] { draw_list_area(app, kArea); };
    h.rest(list);
    const std::vector<std::string> before = visible_ids(app);
    ASSERT_EQ(before, (std::vector<std::string>{"alpha", "bravo", "charlie"}));
    // Taken once, before the install starts, and used for both clicks: the person's hand does not
    // move.
    const ImVec2 at = main_button_point("charlie");
    h.click(at, list);
    ASSERT_EQ(app.actions.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<action::Install>(app.actions[0]));
    // The action is only recorded, so the test removes it and queues the job itself.
    app.actions.clear();
    app.queue("charlie", JobKind::Install, std::nullopt);  // the install starts
    h.rest(list);
    EXPECT_EQ(visible_ids(app), before);
    // The second click of a person who clicked twice lands on the same app.
    h.click(at, list);
    ASSERT_EQ(app.actions.size(), 1u);
    EXPECT_EQ(test::action_id(app.actions[0]), "charlie");
    // Once the pointer has left the list and a second has passed since the click, the
    // busy app joins the installed ones.
    h.move({kArea.left + 5, kArea.top - 20}, list);
    // Leaving the list is not enough: the clock has not moved yet, so the old order still holds.
    h.rest(list);
    EXPECT_EQ(visible_ids(app), before);
    // Now both conditions are met, and "charlie" moves up behind "alpha", ahead of "bravo", which
    // is not installed.
    fx.time->advance(kOrderHeldAfterClick);
    h.rest(list);
    EXPECT_EQ(visible_ids(app), (std::vector<std::string>{"alpha", "charlie", "bravo"}));
}

}  // namespace
}  // namespace ov

/*
 * Checks the title bar's layout at many widths and what its controls do to the launcher and to the
 * window. Each frame returns requests for the shell, such as close, minimize, maximize and drag,
 * along with the rectangles of the controls that must not start a drag. The tests use those
 * rectangles to find the controls, while the window buttons are hit at fixed distances from the
 * right edge. Effects on the launcher itself appear in app.actions, app.settings or app.search.
 */
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <string>
#include <variant>

#include "engine/launcher_app.h"
#include "engine/list_model.h"
#include "gui/harness.h"
#include "gui/screen_text.h"
#include "support/app_fixture.h"
#include "ui/interact.h"
#include "views/views.h"

namespace ov {
namespace {

// "alpha" and "beta" are at 2.0.0, so installing 1.0.0 of either makes an update available.
// "gamma" has only 1.0.0 and stays uninstalled in these tests.
constexpr std::string_view kCatalog = R"(
[[apps]]
id = "alpha"
name = "Orvane Alpha"
tagline = "Plans the day"
releases = [{ version = "2.0.0", date = "2026-03-01" }]

[[apps]]
id = "beta"
name = "Orvane Beta"
tagline = "Counts the money"
releases = [{ version = "2.0.0", date = "2026-03-01" }]

[[apps]]
id = "gamma"
name = "Orvane Gamma"
tagline = "Draws the charts"
releases = [{ version = "1.0.0", date = "2026-01-01" }]
)";

constexpr float kWidth = 1440, kHeight = 748;

ImVec2 centre(const ui::Rect& r) { return ui::center(r); }

class TitleBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.set_apps(test::apps_from(kCatalog));
        app.installed.apps.clear();
        app.settings = {};
    }

    // Makes an update available only for an app whose latest release is newer than 1.0.0.
    void install_old(std::string_view id) { app.installed.apps[std::string(id)].version = "1.0.0"; }

    // The controls in the order the title bar reports them to the shell:
    // search, sort, check, view, then the update-all pill when shown.
    std::vector<ui::Rect> controls() { return h.frame(draw).drag_exclusions; }

    // A double click at `p`; the requests of the frame of its second press.
    ui::FrameRequests double_press(ImVec2 p) {
        // The first click is complete; the second press makes it a double click. Its requests are
        // kept before the release, which runs one more frame and leaves the button up for the next
        // step.
        h.click(p, draw);
        ui::FrameRequests out = h.press(draw);
        h.release(draw);
        return out;
    }

    test::AppFixture fx;
    LauncherApp app = fx.make();
    test::Harness h{kWidth, kHeight};
    // The width is read from the harness at each call, so the bar follows h.resize without a new
    // lambda.
    std::function<void(ui::Frame&)> draw = [this](ui::Frame& f) { draw_title_bar(app, f, {0, 0, h.size().x, 48}); };
};

TEST_F(TitleBarTest, TheControlBlockIsCentredOrFollowsTheCaption) {
    // The block is 558 wide: centred in 1440 it runs from 720 - 279 = 441 to 999. The controls are
    // 32 high, from 8 to 40.
    const std::vector<ui::Rect> wide = controls();
    ASSERT_GE(wide.size(), 4u);
    EXPECT_FLOAT_EQ(wide[0].left, kWidth / 2 - 279);
    EXPECT_FLOAT_EQ(wide[3].right, kWidth / 2 + 279);
    EXPECT_FLOAT_EQ(wide[0].top, 8);
    EXPECT_FLOAT_EQ(wide[0].bottom, 40);

    // Too narrow to centre: moved left as far as the caption, whole, and clear of
    // the window buttons.
    h.resize(940, kHeight);
    // Centred in 940, the block would run from 191 to 749, past the limit of 940 - 202 = 738, so
    // it has to move left.
    const std::vector<ui::Rect> narrow = controls();
    EXPECT_LT(narrow[0].left, 940 / 2 - 279);
    EXPECT_FLOAT_EQ(narrow[1].left - narrow[0].left, 288);
    EXPECT_LE(narrow[3].right, 940 - 202);
}

TEST_F(TitleBarTest, AtEveryWidthTheControlsKeepClearOfEachOtherAndTheWindowButtons) {
    install_old("alpha");  // the update-all pill too, where it fits
    for (float width = 760; width <= 1440; width += 10) {
        SCOPED_TRACE("width " + std::to_string(width));
        h.resize(width, kHeight);
        const std::vector<ui::Rect> shown = controls();
        ASSERT_GE(shown.size(), 4u);
        // The controls are reported in a fixed order, not from left to right: the update-all pill
        // comes last but sits left of the search box. Each pair is therefore tested in both
        // directions.
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_LE(shown[i].right, width - 186 - 8);  // the settings button starts at r - 186
            EXPECT_GE(shown[i].left, 0);
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                const bool apart = shown[i].right <= shown[j].left || shown[j].right <= shown[i].left;
                EXPECT_TRUE(apart) << i << " and " << j;
            }
        }
        EXPECT_GE(ui::width(shown[0]), 120);  // the search box stays usable
    }

    // At the minimum width the sort button folds to a square that still opens its menu.
    h.resize(760, kHeight);
    const std::vector<ui::Rect> narrow = controls();
    EXPECT_FLOAT_EQ(ui::width(narrow[1]), 32);
    h.click(centre(narrow[1]), draw);
    // The pop-up needs further frames after the click before its rows can be read.
    h.rest(draw);
    EXPECT_TRUE(test::screen_text::shown("Name (A–Z)"));
}

TEST_F(TitleBarTest, UpdateAllCountsVisibleAppsWithUpdatesAndNoJob) {
    EXPECT_EQ(controls().size(), 4u);  // nothing to update

    install_old("alpha");
    EXPECT_EQ(controls().size(), 5u);
    EXPECT_TRUE(test::screen_text::shown("Update 1 app"));
    install_old("beta");
    std::vector<ui::Rect> shown = controls();
    EXPECT_TRUE(test::screen_text::shown("Update all (2)"));
    ASSERT_EQ(shown.size(), 5u);
    // The pill is 150 wide and ends 8 before the search box: with that box at 441 it runs from 283
    // to 433.
    EXPECT_FLOAT_EQ(shown[4].left, shown[0].left - 158);
    EXPECT_FLOAT_EQ(shown[4].right, shown[0].left - 8);
    h.click(centre(shown[4]), draw);
    ASSERT_EQ(app.actions.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<action::UpdateAll>(app.actions[0]));

    // A running job or a hidden app takes it out of the count.
    app.queue("alpha", JobKind::Update, std::nullopt);
    // "alpha" now has a job and "beta" is hidden, so nothing is left to count and the pill goes
    // away.
    app.settings.hidden = {"beta"};
    EXPECT_EQ(controls().size(), 4u);
    // "beta" counts again while "alpha" is still busy, which brings the pill back for one app.
    app.settings.hidden.clear();
    EXPECT_EQ(controls().size(), 5u);
}

// There is an update, but at 760 the pill has no room, so only the four fixed controls are
// reported.
TEST_F(TitleBarTest, UpdateAllIsLeftOutWhenItWouldMeetTheCaption) {
    install_old("alpha");
    h.resize(760, kHeight);
    EXPECT_EQ(controls().size(), 4u);
}

// Starts from Author descending, a key the menu does not offer, so that the test can tell the
// button's label from the menu's rows and see the direction being cleared.
TEST_F(TitleBarTest, SortMenuOffersFiveKeysAndResetsTheDirection) {
    app.settings.sort = SortKey::Author;
    app.settings.sort_descending = true;
    const ui::Rect sort = controls()[1];
    h.click(centre(sort), draw);
    h.frame(draw);  // a new pop-up measures itself in its first frame

    // The menu's size and place are read from ImGui's internal pop-up stack; the checks that
    // follow need exactly one pop-up open.
    ImGuiContext& g = *h.imgui();
    ASSERT_EQ(g.OpenPopupStack.Size, 1);
    const ImGuiWindow* menu = g.OpenPopupStack[0].Window;
    ASSERT_NE(menu, nullptr);
    EXPECT_GE(menu->Size.x, ui::width(sort));
    EXPECT_GE(menu->Pos.y, sort.bottom);
    // Five rows of selectable labels and nothing else.
    const float row = g.IO.FontDefault->FontSize, gap = 6;  // the menu's row gap
    EXPECT_FLOAT_EQ(menu->ContentSize.y, 5 * row + 4 * gap);
    namespace text = test::screen_text;
    for (const char* label :
         {"Suite order", "Recently updated", "Frequently used", "Name (A\u2013Z)", "Name (Z\u2013A)"})
        EXPECT_TRUE(text::shown(label)) << label;
    EXPECT_EQ(text::find("Author").size(), 1u);  // the button's own label only
    EXPECT_FALSE(text::shown("Released"));

    // The fifth: "Name (Z–A)".
    const ImVec2 fifth{menu->Pos.x + 20, menu->Pos.y + menu->WindowPadding.y + 4 * (row + gap) + row / 2};
    // The click point lies four rows and four gaps below the menu's padding, plus half a row. The
    // flag is cleared first, so that only this click can set it.
    app.settings_dirty = false;
    h.click(fifth, draw);
    EXPECT_EQ(app.settings.sort, SortKey::NameZa);
    EXPECT_FALSE(app.settings.sort_descending);
    EXPECT_TRUE(app.settings_dirty);
    h.frame(draw);
    EXPECT_EQ(g.OpenPopupStack.Size, 0);
}

TEST_F(TitleBarTest, TypingInTheSearchBoxFiltersTheList) {
    const ui::Rect search = controls()[0];
    h.click(centre(search), draw);
    h.type("beta", draw);
    EXPECT_EQ(app.search, "beta");
    // The filter takes effect through app.search, which visible_groups reads, so no further frame
    // is needed.
    const VisibleGroups groups = visible_groups(app);
    EXPECT_EQ(groups.joined(), std::vector<std::string>{"beta"});
}

TEST_F(TitleBarTest, ClickingTheMagnifierFocusesTheEntry) {
    const ui::Rect search = controls()[0];
    // 17 from the left edge is the glyph, not the text entry. The extra frame lets the focus
    // arrive before the typing starts.
    h.click({search.left + 17, 24}, draw);
    h.frame(draw);
    h.type("al", draw);
    EXPECT_EQ(app.search, "al");
}

TEST_F(TitleBarTest, CheckAndViewButtons) {
    const std::vector<ui::Rect> c = controls();
    h.click(centre(c[2]), draw);
    ASSERT_EQ(app.actions.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<action::CheckNow>(app.actions[0]));

    app.settings_dirty = false;
    // The same rectangle serves both clicks, since changing the view does not move the button. The
    // first click goes to the table, the second back to the grid.
    h.click(centre(c[3]), draw);
    EXPECT_EQ(app.settings.view, View::Table);
    EXPECT_TRUE(app.settings_dirty);
    h.click(centre(c[3]), draw);
    EXPECT_EQ(app.settings.view, View::Grid);
}

TEST_F(TitleBarTest, TheCheckGlyphTurnsWhileCheckingUnlessTheSystemAsksForLessMotion) {
    // Collects the vertex positions inside the frame, right after the bar is drawn, while its
    // window is still current. Only positions count, so a turned glyph differs but a mere change
    // of colour would not.
    const auto picture = [&] {
        std::vector<float> points;
        h.frame([&](ui::Frame& f) {
            draw(f);
            for (const ImDrawVert& v : ImGui::GetWindowDrawList()->VtxBuffer)
                points.insert(points.end(), {v.pos.x, v.pos.y});
        });
        return points;
    };
    const std::vector<float> at_rest = picture();
    // The test clock stands still, so the check stays in progress for both of the following
    // pictures.
    app.checking_until = fx.time->monotonic + std::chrono::milliseconds(500);
    EXPECT_NE(picture(), at_rest);
    app.reduced_motion = true;
    EXPECT_EQ(picture(), at_rest);
}

TEST_F(TitleBarTest, CloseMinimizesToTheTrayExceptInScreenshotMode) {
    struct Case {
        bool close_to_tray;
        bool screenshot;
        bool want_close;
    };
    // Only close_to_tray without a screenshot turns the close button into a minimize. With a
    // screenshot path set, it closes whatever the setting says.
    const Case cases[] = {{true, false, false}, {false, false, true}, {true, true, true}, {false, true, true}};
    for (const Case& c : cases) {
        app.settings.close_to_tray = c.close_to_tray;
        if (c.screenshot) app.screenshot_path = fx.root() / "shot.png";
        else
            app.screenshot_path.reset();
        const ui::FrameRequests out = h.click({kWidth - 23, 24}, draw);
        EXPECT_EQ(out.close, c.want_close) << c.close_to_tray << c.screenshot;
        // Exactly one of the two requests is made per click.
        EXPECT_EQ(out.minimize, !c.want_close) << c.close_to_tray << c.screenshot;
    }
}

TEST_F(TitleBarTest, WindowButtons) {
    EXPECT_TRUE(h.click({kWidth - 115, 24}, draw).minimize);
    EXPECT_EQ(h.click({kWidth - 69, 24}, draw).maximize, true);
    // The harness plays the shell's part here: the bar learns from its input that the window is
    // maximized, and the same button then asks for false, which restores it.
    h.input().maximized = true;
    EXPECT_EQ(h.click({kWidth - 69, 24}, draw).maximize, false);
    EXPECT_TRUE(app.actions.empty());
    h.click({kWidth - 162, 24}, draw);
    ASSERT_EQ(app.actions.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<action::OpenSettings>(app.actions[0]));
}

TEST_F(TitleBarTest, TheEmptyTitleAreaDragsAndDoubleClickToggles) {
    const ui::FrameRequests out = h.frame(draw);
    // The drag area ends at 1440 - 186 = 1254, where the settings button starts, and one pixel
    // above the bar's lower edge at 48.
    ASSERT_TRUE(out.drag_area);
    EXPECT_FLOAT_EQ(out.drag_area->right, kWidth - 186);
    EXPECT_FLOAT_EQ(out.drag_area->bottom, 47);

    // x = 1220 lies between the centred controls, which end at 999, and the settings button at
    // 1254.
    const ImVec2 empty{kWidth - 220, 24};
    EXPECT_EQ(double_press(empty).maximize, true);
    h.input().maximized = true;
    // Lets time pass, so that the next two presses count as a double click of their own and do not
    // continue the last one.
    for (int i = 0; i < 30; ++i) h.frame(draw);
    EXPECT_EQ(double_press(empty).maximize, false);

    h.move(empty, draw);
    h.press(draw);
    // The drag is asked for by the move with the button held, not by a plain click, which leaves
    // double clicks possible on the same area.
    EXPECT_TRUE(h.move({empty.x + 40, empty.y + 10}, draw).start_drag);
    h.release(draw);
}

// The view button lies within the bar's drag area but is one of its exclusions, so two quick
// clicks there are just two clicks on the button.
TEST_F(TitleBarTest, ADoubleClickOnAControlDoesNotMaximize) {
    const ui::Rect view = controls()[3];
    EXPECT_FALSE(double_press(centre(view)).maximize);
}

}  // namespace
}  // namespace ov

// The footer, the toasts and the resize bands.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <set>
#include <string>

#include "engine/launcher_app.h"
#include "gui/harness.h"
#include "gui/screen_text.h"
#include "platform/version.h"
#include "support/app_fixture.h"
#include "views/views.h"

namespace ov {
namespace {

using namespace std::chrono_literals;

// The window size that the fixture's harness is built with. Every position below is counted from
// its edges, so the expected numbers move with it.
constexpr float kWidth = 1440, kHeight = 748;
constexpr ui::Rect kScreen{0, 0, kWidth, kHeight};

// Members are built in the order they are declared: the app comes from the fixture, so `fx` has to
// stay first. The tests move time through `fx.time`, whose clocks the footer and the toasts are
// checked against.
class ChromeTest : public ::testing::Test {
protected:
    test::AppFixture fx;
    LauncherApp app = fx.make();
    test::Harness h{kWidth, kHeight};
};

TEST_F(ChromeTest, TheCatalogLinkOpensTheCatalog) {
    // The footer is the lowest 34 points of the window, from 714 to 748, and the clicks below go
    // to its middle at 731.
    const auto draw = [&] { draw_footer(app, {0, kHeight - 34, kWidth, kHeight}); };
    // The link ends 20 points inside the right edge; its sensing box is 4 points larger.
    h.click({kWidth - 23, kHeight - 17}, draw);
    ASSERT_EQ(app.actions.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<action::OpenCatalog>(app.actions[0]));
    EXPECT_EQ(h.cursor(), ImGuiMouseCursor_Hand);

    // Drawing only queues actions and nothing here carries them out, so the first click's action
    // has to go before the misses are counted.
    app.actions.clear();
    // The link ends at 1420 and senses up to 1424. So 1430 is just past it, while the click above
    // at 1417 was inside.
    h.click({kWidth - 10, kHeight - 17}, draw);
    h.click({kWidth / 2, kHeight - 17}, draw);
    EXPECT_TRUE(app.actions.empty());
}

TEST_F(ChromeTest, TheFooterTellsWhenTheCatalogWasChecked) {
    const auto draw = [&] { draw_footer(app, {0, kHeight - 34, kWidth, kHeight}); };
    namespace text = test::screen_text;
    app.settings.last_check.reset();
    h.frame(draw);
    EXPECT_TRUE(text::shown("NOT CHECKED YET"));
    EXPECT_TRUE(text::shown("ORVANE SUITE " + std::string(kVersion)));
    EXPECT_TRUE(text::shown("CATALOG \u2197"));

    // The wall clock counts in seconds: 600 of them read as 10 minutes.
    app.settings.last_check = fx.time->wall - 600;
    h.frame(draw);
    EXPECT_TRUE(text::shown("CHECKED 10 MIN AGO \u00b7 USING THE LOCAL CATALOG"));

    // A running check ends on the monotonic clock, not the wall clock. It takes the place of the
    // "checked" text although `last_check` is still set.
    app.checking_until = fx.time->monotonic + 900ms;
    h.frame(draw);
    EXPECT_TRUE(text::shown("CHECKING FOR UPDATES\u2026"));
}

TEST_F(ChromeTest, TheFooterNamesTheFeedTheListCameFrom) {
    namespace text = test::screen_text;
    app.settings.last_check = fx.time->wall - 600;
    // Fetched just now, published two hours ago: the footer tells the publication's age.
    app.feed.cache = FeedCache{"https://catalog.example.org/suite.toml", "serial = 3\n", "", 3, fx.time->wall};
    // 7200 seconds before now, so 2 hours. The cache itself was fetched at the current time, so a
    // footer that used the fetch time would not say 2 H.
    app.feed.published = fx.time->wall - 7200;
    h.frame([&] { draw_footer(app, {0, kHeight - 34, kWidth, kHeight}); });
    EXPECT_TRUE(text::shown("CHECKED 10 MIN AGO \u00b7 USING THE FEED OF CATALOG.EXAMPLE.ORG, PUBLISHED 2 H AGO"));
    app.spanish = true;
    h.frame([&] { draw_footer(app, {0, kHeight - 34, kWidth, kHeight}); });
    EXPECT_TRUE(text::shown("COMPROBADO HACE 10 MIN \u00b7 CON LA FUENTE DE CATALOG.EXAMPLE.ORG, PUBLICADA HACE 2 H"));
    app.spanish = false;

    // While the feed is on its way the check is still running.
    app.feed.fetch.emplace();
    // `checking_until` was not set in this test, so the fetch alone has to bring up the checking
    // text.
    h.frame([&] { draw_footer(app, {0, kHeight - 34, kWidth, kHeight}); });
    EXPECT_TRUE(text::shown("CHECKING FOR UPDATES\u2026"));
    // Without this the checking text would stay and hide the feed's host, which the narrow case
    // needs.
    app.feed.fetch.reset();

    // In the narrowest window a long host is cut short of the version.
    constexpr float kNarrow = 760;
    app.feed.cache->url = "https://" + std::string(60, 'c') + ".example.org/suite.toml";
    h.frame([&] { draw_footer(app, {0, kHeight - 34, kNarrow, kHeight}); });
    const auto version = text::find("ORVANE SUITE " + std::string(kVersion));
    const auto cut = text::find("\u2026");
    ASSERT_EQ(version.size(), 1u);
    ASSERT_FALSE(cut.empty());
    EXPECT_TRUE(text::shown("CHECKED 10 MIN AGO"));
    // The last ellipsis found ends the shortened text. It has to stop left of the version, or the
    // two would overlap.
    EXPECT_LT(cut.back().right, version[0].left);
}

// The toast boxes of the last frame, as (top, height), found by their fill.
struct Box {
    float top, height;
};

// Works only on the frame being drawn, after `draw_toasts` has filled the foreground list. Boxes
// come back in drawing order, which the stacking test expects to be newest first.
std::vector<Box> toast_boxes(const LauncherApp& app) {
    std::vector<Box> boxes;
    const ImDrawList* list = ImGui::GetForegroundDrawList();
    // Each filled rectangle is four vertices from its top-left corner, clockwise.
    for (int i = 0; i + 3 < list->VtxBuffer.Size; ++i) {
        // The walk goes vertex by vertex because other shapes may use any number of them. A match
        // needs the ink colour, the left edge at 1440 - 380 = 1060, and the fourth vertex (bottom
        // left) on that same edge.
        const ImDrawVert& a = list->VtxBuffer[i];
        const ImDrawVert& d = list->VtxBuffer[i + 3];
        if (a.col == app.palette.ink && a.pos.x == kScreen.right - 380 && d.pos.x == a.pos.x) {
            boxes.push_back({a.pos.y, d.pos.y - a.pos.y});
            // Together with the loop's own step this passes all four vertices, so one box isn't
            // counted twice.
            i += 3;
        }
    }
    return boxes;
}

class ToastTest : public ChromeTest {
protected:
    // The boxes are read inside the callback, right after the drawing, while the list still holds
    // this frame's shapes.
    std::vector<Box> frame() {
        std::vector<Box> boxes;
        h.frame([&] {
            draw_toasts(app, kScreen);
            boxes = toast_boxes(app);
        });
        return boxes;
    }
};

TEST_F(ToastTest, TheNewestFourStackUpFromTheBottom) {
    app.toasts.clear();
    for (int i = 0; i < 5; ++i) {
        app.toast("Toast " + std::to_string(i));
        // Five steps of 500 ms make the first toast 2.5 seconds old at the end, so none has run
        // out of its five seconds and only the limit of four can hide one.
        fx.time->advance(500ms);
    }
    // The newest one is long enough to wrap, so its box is the tallest.
    app.toast("The newest toast of all, with enough words in it to need a second row at this width");

    const std::vector<Box> boxes = frame();
    // The limit applies to drawing alone: the two oldest toasts stay in the app's list.
    EXPECT_EQ(app.toasts.size(), 6u);
    ASSERT_EQ(boxes.size(), 4u);
    // Tops at 650, 592, 534 and 476. The step is fixed, so the taller newest box doesn't shift the
    // ones above it.
    for (std::size_t i = 0; i < boxes.size(); ++i) EXPECT_FLOAT_EQ(boxes[i].top, kHeight - 98 - 58 * float(i));
    EXPECT_GT(boxes[0].height, boxes[1].height);
    EXPECT_FLOAT_EQ(boxes[1].height, boxes[2].height);
}

TEST_F(ToastTest, AToastLeavesExactlyWhenItsFiveSecondsAreUp) {
    app.toasts.clear();
    app.toast("Installed: Orvane Heron 1.0.0");
    // One millisecond short of five seconds it is still drawn; at exactly 5000 ms it is gone, from
    // the screen and from the list.
    fx.time->advance(4999ms);
    EXPECT_EQ(frame().size(), 1u);
    fx.time->advance(1ms);
    EXPECT_TRUE(frame().empty());
    EXPECT_TRUE(app.toasts.empty());
}

TEST_F(ChromeTest, ResizeBandsSetTheCursorAndBeginAResize) {
    struct Case {
        ImVec2 at;
        // Empty where a press must not begin a resize.
        std::optional<ui::ResizeDir> dir;
        ImGuiMouseCursor cursor;
    };
    using enum ui::ResizeDir;
    // The corners come first: there two bands overlap and the diagonal direction has to win. The
    // last four cases sit one pixel inside a band's inner edge, or well inside the window.
    const Case cases[] = {
        {{2, 2}, NorthWest, ImGuiMouseCursor_ResizeNWSE},
        {{kWidth - 2, kHeight - 2}, SouthEast, ImGuiMouseCursor_ResizeNWSE},
        {{kWidth - 2, 2}, NorthEast, ImGuiMouseCursor_ResizeNESW},
        {{2, kHeight - 2}, SouthWest, ImGuiMouseCursor_ResizeNESW},
        {{2, 300}, West, ImGuiMouseCursor_ResizeEW},
        // Five pixels on each side: 0 to 4, and the last five.
        {{kWidth - 5, 300}, East, ImGuiMouseCursor_ResizeEW},
        {{700, 4}, North, ImGuiMouseCursor_ResizeNS},
        {{700, kHeight - 5}, South, ImGuiMouseCursor_ResizeNS},
        {{5, 300}, std::nullopt, ImGuiMouseCursor_Arrow},
        {{kWidth - 6, 300}, std::nullopt, ImGuiMouseCursor_Arrow},
        {{700, kHeight - 6}, std::nullopt, ImGuiMouseCursor_Arrow},
        {{700, 300}, std::nullopt, ImGuiMouseCursor_Arrow},
    };
    const auto draw = [&](ui::Frame& f) { handle_window_edges(app, f, kScreen); };
    for (const Case& c : cases) {
        // The band's width is reported on every move, also when the pointer is in the middle of
        // the window.
        EXPECT_FLOAT_EQ(h.move(c.at, draw).resize_band, 5);
        EXPECT_EQ(h.cursor(), c.cursor) << c.at.x << "," << c.at.y;
        const ui::FrameRequests pressed = h.press(draw);
        EXPECT_EQ(pressed.begin_resize, c.dir) << c.at.x << "," << c.at.y;
        // Only the press begins a resize. The release also leaves the button up for the next case.
        EXPECT_FALSE(h.release(draw).begin_resize);
    }
}

}  // namespace
}  // namespace ov

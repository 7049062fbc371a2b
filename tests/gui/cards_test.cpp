/*
 * Drives the card view with clicks at computed points and checks what gets featured or queued. The
 * view has a large card for the featured app, a grid of the other apps beside or below it, and a
 * dock along the bottom. The helpers repeat the view's layout arithmetic, so a change to its
 * margins, gaps or cell sizes has to be made here too. Drawing uses the fixture's area, which must
 * match the harness window, and results are read from the launcher's featured app, action queue
 * and settings.
 */
#include "views/cards_view.h"

#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/launcher_app.h"
#include "engine/list_model.h"
#include "gui/harness.h"
#include "look/primitives.h"
#include "support/app_fixture.h"

namespace ov {
namespace {

// The apps differ where the tests need it: "current" has a website, "tool" names a program and
// "soon" has no release.
constexpr std::string_view kCatalog = R"(
[[apps]]
id = "current"
name = "Orvane Current"
publisher = "Orvane"
website = "https://example.com/current"
releases = [{ version = "1.0.0", date = "2026-01-01", size_mb = 12 }]

[[apps]]
id = "tool"
name = "Orvane Tool"
program = "tool.exe"
releases = [{ version = "1.0.0" }]

[[apps]]
id = "beta"
name = "Orvane Beta"
releases = [{ version = "1.0.0" }]

[[apps]]
id = "gamma"
name = "Orvane Gamma"
releases = [{ version = "1.0.0" }]

[[apps]]
id = "delta"
name = "Orvane Delta"
releases = [{ version = "1.0.0" }]

[[apps]]
id = "soon"
name = "Orvane Soon"
coming_soon = true
)";

// The list area of a window of the given size: below the title bar, above the footer.
ui::Rect area_of(float width, float height) { return {0, 48, width, height - 34}; }

// A point inside side cell `index` clear of its icon, texts and buttons.
ImVec2 cell_point(const ui::Rect& region, int columns, float cell_height, int index) {
    // Cells are separated by 16 and rounded down to whole units. In a region 617 wide with two
    // columns a cell is 300 wide; with height 176, index 2 is the first cell of the second row and
    // gives the point (945, 304).
    const float cw = std::floor((ui::width(region) - 16 * float(columns - 1)) / float(columns));
    const int row = index / columns, col = index % columns;
    return {region.left + float(col) * (cw + 16) + cw / 2, region.top + float(row) * (cell_height + 16) + 50};
}

AppEntry numbered_app(int i) {
    AppEntry e;
    e.id = "app" + std::to_string(i);
    // Adding 1000 and dropping the first digit pads the number, so 7 becomes "A007". Names then
    // have equal length and sort by number up to 999.
    e.name = "Orvane A" + std::to_string(1000 + i).substr(1);
    return e;
}

class CardsTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.set_apps(test::apps_from(kCatalog));
        app.installed.apps.clear();
        app.installed.apps["current"].version = "1.0.0";
        app.settings = {};
        // With nothing featured the large card shows the first visible app.
        app.featured.reset();
    }

    // The ids in display order, from the same grouping function as the model, so tests need not
    // assume a sort order.
    std::vector<std::string> ids() const { return visible_groups(app).joined(); }

    void resize(float width, float height) {
        // Window and area change together; the draw callback reads the area anew in each frame.
        h.resize(width, height);
        area = area_of(width, height);
    }

    // The dock's icon `index` for `n` apps, in the default window.
    ImVec2 dock_icon(std::size_t index, std::size_t n) const {
        // Icons are 48 wide with gaps of 12, between side paddings of 14. Six apps take 28 + 288 +
        // 60 = 376, which centred in 1440 starts at 532 and puts the first icon's middle at (570,
        // 660). The count must be at least 1, because n - 1 is unsigned.
        const float w = 28 + 48 * float(n) + 12 * float(n - 1);
        const float left = (area.left + area.right) / 2 - w / 2;
        const float top = (area.bottom - 92 + area.bottom) / 2 - 6 - 35;
        return {left + 14 + 60 * float(index) + 24, top + 9 + 24};
    }

    // Ids of the queued actions whose variant index matches, in queue order.
    std::vector<std::string> actions_of_kind(std::size_t index) const {
        std::vector<std::string> out;
        for (const Action& a : app.actions)
            if (a.index() == index) out.push_back(test::action_id(a));
        return out;
    }

    test::AppFixture fx;
    // Made from the fixture above it, so the order of these members matters.
    LauncherApp app = fx.make();
    test::Harness h{1440, 748};
    ui::Rect area = area_of(1440, 748);
    std::function<void()> draw = [this] { draw_cards(app, area); };

    // The default window: card {28, 62, 775, 622}; side grid from x 795, 300-wide cells.
    const ImVec2 kHero{600, 150};
    static constexpr ui::Rect kWideRegion{795, 62, 1412, 622};
};

// Actions are told apart by their index in the variant, taken from a default value of each kind.
const std::size_t kShowDetails = Action(action::ShowDetails{}).index();
const std::size_t kOpen = Action(action::Open{}).index();

TEST_F(CardsTest, LargeCardShowsDetailsAndSideCardsFeature) {
    const std::vector<std::string> order = ids();
    ASSERT_EQ(order.size(), 6u);
    h.click(kHero, draw);
    EXPECT_EQ(actions_of_kind(kShowDetails), std::vector<std::string>{order[0]});

    app.actions.clear();
    h.click(cell_point(kWideRegion, 2, 176, 2), draw);  // third side card
    // The featured app is left out of the grid, so side card 2 is the fourth app in order.
    EXPECT_EQ(app.featured, order[3]);
    EXPECT_TRUE(app.actions.empty());
    h.click(kHero, draw);
    EXPECT_EQ(actions_of_kind(kShowDetails), std::vector<std::string>{order[3]});
}

TEST_F(CardsTest, LargeCardButtonsTakeTheirOwnClicks) {
    // The rest relies on "current" being first and therefore on the large card.
    ASSERT_EQ(ids().front(), "current");
    // Older than the 1.0.0 of the catalogue, which gives the card both an update and an open
    // button.
    app.installed.apps["current"].version = "0.9.0";  // an update is available
    struct Case {
        ImVec2 at;
        Action want;
    };
    // Card {28, 62, 775, 622}: caption line at y 96, button row from y 544.
    const Case cases[] = {
        {{725, 96}, action::OpenUrl{"https://example.com/current"}},
        {{164, 567}, action::Update{"current"}},
        {{340, 567}, action::Open{"current"}},  // the "Open 0.9.0" pill
    };
    for (const Case& c : cases) {
        app.actions.clear();
        h.click(c.at, draw);
        ASSERT_EQ(app.actions.size(), 1u) << c.at.x;
        EXPECT_EQ(app.actions[0].index(), c.want.index()) << c.at.x;
        // The link is checked by its address, the other two by the app they act on.
        if (const auto* url = std::get_if<action::OpenUrl>(&app.actions[0])) {
            EXPECT_EQ(url->url, "https://example.com/current");
        } else {
            EXPECT_EQ(test::action_id(app.actions[0]), "current");
        }
    }
}

TEST_F(CardsTest, HiddenFeaturedAppFallsBackToTheFirstVisible) {
    const std::vector<std::string> order = ids();
    app.featured = order[2];
    app.settings.hidden = {order[2]};
    h.click(kHero, draw);
    EXPECT_EQ(actions_of_kind(kShowDetails), std::vector<std::string>{order[0]});
    // Falling back is a matter of display; the stored choice is left alone, so the app returns to
    // the card below once it is no longer hidden.
    EXPECT_EQ(app.featured, order[2]);  // kept for when it shows again

    app.actions.clear();
    app.settings.hidden.clear();
    h.click(kHero, draw);
    EXPECT_EQ(actions_of_kind(kShowDetails), std::vector<std::string>{order[2]});
}

TEST_F(CardsTest, ShowAsListTileOnlyFillsAFreeCell) {
    struct Case {
        float width, height;
        std::size_t apps;  // visible, the featured one included
        bool tile;
    };
    const Case cases[] = {
        {1440, 748, 6, true},                           // 2 columns, 5 side apps
        {1440, 748, 5, false},                          // 2 columns, 4 side apps
        {1100, 748, 1, true},                           // 1 column, no side apps
        {1100, 748, 2, false}, {1100, 1000, 4, false},  // 1 column, odd count; tall enough to show a fourth cell
    };
    // A copy, because the loop replaces the launcher's own list with its first few entries.
    const std::vector<AppEntry> all = app.apps();
    for (const Case& c : cases) {
        resize(c.width, c.height);
        app.set_apps({all.begin(), all.begin() + std::ptrdiff_t(c.apps)});
        // A click on the tile in an earlier case switched to the table view, so view and dirty
        // flag are set back.
        app.settings.view = View::Grid;
        app.settings_dirty = false;
        app.featured.reset();
        // Where the tile is, or would be: the cell after the side apps.
        const float w = area.right - 56;
        // At width 1440, w is 1384 and 54 % of it rounds down to 747, so the region runs from 795
        // to 1412. That is 617 wide and gives two columns. At 1100 it is 461 wide and gives one.
        const ui::Rect region{28 + std::floor(0.54f * w) + 20, 62, area.right - 28, area.bottom - 92};
        const int columns = ui::width(region) > 500 ? 2 : 1;
        // The side apps plus the tile, whether or not it is really shown, so the click goes where
        // it would be.
        const int cells = int(c.apps - 1) + 1;
        const int rows = (cells + columns - 1) / columns;
        // Rows share the height but are at least 176 high. For six apps in the default window that
        // is three rows of (560 - 32) / 3 = 176.
        const float ch = std::max(std::floor((ui::height(region) - 16 * float(rows - 1)) / float(rows)), 176.0f);
        h.click(cell_point(region, columns, ch, int(c.apps - 1)), draw);
        EXPECT_EQ(app.settings.view == View::Table, c.tile) << c.width << " " << c.apps;
        // Changing the view has to mark the settings for saving, and a click on a card must not.
        EXPECT_EQ(app.settings_dirty, c.tile) << c.width << " " << c.apps;
        if (!c.tile) {
            EXPECT_TRUE(app.featured) << c.width << " " << c.apps;  // the click hit the last app
        }
    }
}

TEST_F(CardsTest, DockSelectsAndOpensInstalledApps) {
    const std::vector<std::string> order = ids();
    const auto at = [&](std::string_view id) {
        // Turns an id into its place in the dock. An id that is not visible would give the
        // position after the last icon.
        return std::size_t(std::find(order.begin(), order.end(), id) - order.begin());
    };
    h.click(dock_icon(at("beta"), order.size()), draw);
    EXPECT_EQ(app.featured, "beta");
    EXPECT_TRUE(app.actions.empty());

    for (const char* id : {"current", "tool"}) {  // an installed record, a program
        app.actions.clear();
        h.double_click(dock_icon(at(id), order.size()), draw);
        EXPECT_EQ(actions_of_kind(kOpen), std::vector<std::string>{id}) << id;
        // A double click consists of two clicks but may queue just one action.
        EXPECT_EQ(app.actions.size(), 1u) << id;
        EXPECT_EQ(app.featured, id);
    }
    for (const char* id : {"gamma", "soon"}) {  // only available, coming soon
        app.actions.clear();
        h.double_click(dock_icon(at(id), order.size()), draw);
        EXPECT_TRUE(app.actions.empty()) << id;
        // Nothing to open, yet the clicks still select the app.
        EXPECT_EQ(app.featured, id);
    }
    EXPECT_EQ(h.cursor(), ImGuiMouseCursor_Hand);
}

TEST_F(CardsTest, NarrowWindowPutsTheGridBelowTheCard) {
    struct Case {
        float height;
        bool grid;
    };
    // Width 900: the card spans the width and is at most 300 high (y 62 to 362);
    // the grid starts at 378 and needs more than 60 points above the dock band.
    for (const Case c : {Case{748, true}, Case{570, true}, Case{530, false}}) {
        resize(900, c.height);
        app.featured.reset();
        app.actions.clear();
        const std::vector<std::string> order = ids();
        h.click({850, 150}, draw);  // right part of the full-width card
        EXPECT_EQ(actions_of_kind(kShowDetails), std::vector<std::string>{order[0]}) << c.height;

        app.actions.clear();
        // The gap from 362 to 378 belongs to neither part, so this click must do nothing.
        h.click({600, 370}, draw);  // between the card and the grid
        h.click({178, 390}, draw);  // the first side card, when there is a grid
        EXPECT_TRUE(app.actions.empty()) << c.height;
        // Nothing was featured at the start of the case, so without a grid the comparison is
        // false.
        EXPECT_EQ(app.featured == order[1], c.grid) << c.height;
    }
}

TEST_F(CardsTest, SideGridScrollsAndDrawsOnlyVisibleCells) {
    // Returns the size of the grid's own vertex buffer. One app goes to the large card, so 41 apps
    // leave 40 side cards.
    const auto grid_vertices = [&](int count) {
        std::vector<AppEntry> apps;
        for (int i = 0; i < count; ++i) apps.push_back(numbered_app(i));
        app.set_apps(std::move(apps));
        h.frame(draw);
        // The grid is a child window with its own draw list. Dear ImGui builds a child's name from
        // its parent's name and an id, hence the search for a part of it.
        for (ImGuiWindow* w : h.imgui()->Windows)
            if (std::strstr(w->Name, "side-grid")) return w->DrawList->VtxBuffer.Size;
        ADD_FAILURE() << "no side grid";
        return 0;
    };
    const int forty = grid_vertices(41);
    // Rules out that the two counts agree because both are zero.
    EXPECT_GT(forty, 0);
    EXPECT_EQ(grid_vertices(81), forty);

    // The wheel over the grid moves later apps under the pointer.
    const ImVec2 first = cell_point(kWideRegion, 2, 176, 0);
    // The wheel scrolls the window under the pointer, so the pointer has to be over the grid
    // first.
    h.move(first, draw);
    ImGui::SetCurrentContext(h.imgui());
    // Negative values scroll down. Dear ImGui clears the wheel at the end of the frame, so it acts
    // once.
    ImGui::GetIO().MouseWheel = -5;
    h.frame(draw);
    h.click(first, draw);
    ASSERT_TRUE(app.featured);
    // Before scrolling, this point showed the second app in order, the first being on the large
    // card.
    EXPECT_NE(*app.featured, ids()[1]);
}

TEST_F(CardsTest, NoMatchesShowsOnlyTheMessage) {
    app.search = "no such app";
    int drawn = 0, message = 0;
    h.frame([&] {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const int v0 = dl->VtxBuffer.Size;
        draw_cards(app, area);
        drawn = dl->VtxBuffer.Size - v0;
    });
    // A second frame draws just the message with the same text, size and place, as the reference
    // for the count.
    h.frame([&] {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const int v0 = dl->VtxBuffer.Size;
        const ImVec2 c = ui::center(area);
        draw_caps(dl, c.x, c.y, Anchor::center(), "No apps match", 11, app.palette.text_dim, 1.8f);
        message = dl->VtxBuffer.Size - v0;
    });
    EXPECT_GT(message, 0);
    EXPECT_EQ(drawn, message);
    // A child window's vertices would be missing from the count above, and windows stay listed
    // once they exist, so this shows that the grid was not begun at all.
    for (ImGuiWindow* w : h.imgui()->Windows) EXPECT_EQ(std::strstr(w->Name, "side-grid"), nullptr);
    h.click(kHero, draw);
    // Where the icon would be if the dock held a single app.
    h.click(dock_icon(0, 1), draw);
    EXPECT_TRUE(app.actions.empty());
    EXPECT_FALSE(app.featured);
}

}  // namespace
}  // namespace ov

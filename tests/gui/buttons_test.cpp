/*
 * Clicks the main and more buttons of apps in different states and checks which actions land in
 * the app's queue. The fixture builds a launcher from a small catalogue and sets the installed
 * versions by hand, and the draw callbacks are run again for each harness frame. Menus are Dear
 * ImGui popups, so the tests look them up in its popup stack and work out the position of an item
 * from the menu's layout. Actions are collected here and not carried out by the tests.
 */
#include "views/buttons.h"

#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "engine/launcher_app.h"
#include "gui/harness.h"
#include "support/app_fixture.h"

namespace ov {
namespace {

// One app for each state of the main button. SetUp adds what the catalogue cannot say: installed
// versions for "current" and "stale" and a queued job for "working".
constexpr std::string_view kCatalog = R"(
[[apps]]
id = "avail"
name = "Orvane Avail"
releases = [{ version = "1.0.0" }]

[[apps]]
id = "current"
name = "Orvane Current"
releases = [{ version = "1.0.0" }]

[[apps]]
id = "stale"
name = "Orvane Stale"
releases = [{ version = "2.0.0" }, { version = "1.0.0" }]

[[apps]]
id = "working"
name = "Orvane Working"
releases = [{ version = "1.0.0" }]

[[apps]]
id = "soon"
name = "Orvane Soon"
coming_soon = true
)";

constexpr ui::Rect kMain{100, 100, 300, 146};
constexpr ui::Rect kMore{400, 100, 434, 134};
constexpr ui::Rect kOtherMore{400, 400, 434, 434};

ImVec2 centre(const ui::Rect& r) { return ui::center(r); }

class ButtonsTest : public ::testing::Test {
protected:
    // Installed records and settings are reset so that the outcome does not depend on what the
    // fixture's launcher started with.
    void SetUp() override {
        app.set_apps(test::apps_from(kCatalog));
        app.installed.apps.clear();
        app.installed.apps["current"].version = "1.0.0";
        app.installed.apps["stale"].version = "1.0.0";
        app.queue("working", JobKind::Install, std::nullopt);
        app.settings = {};
    }

    // The id has to be in the catalogue, as the lookup result is dereferenced unchecked.
    const AppEntry& entry(std::string_view id) const { return *app.find_app(id); }

    std::function<void()> main_of(std::string_view id) {
        // The id is captured as a view, so its text must outlive the callback; the literals used
        // here do. The widget id is computed inside the callback because Dear ImGui derives it
        // from the current window.
        return [this, id] { main_button(app, ImGui::GetID("main"), kMain, entry(id), false); };
    }

    // "current" beside kMore and "avail" beside kOtherMore.
    std::function<void()> menus = [this] {
        more_button(app, kMore, entry("current"));
        more_button(app, kOtherMore, entry("avail"));
    };

    ImGuiWindow* open_menu() const {
        const ImGuiContext& g = *h.imgui();
        // The topmost popup. Its window is filled in when the popup is first begun, so null can
        // also mean that it was opened but not drawn yet.
        return g.OpenPopupStack.empty() ? nullptr : g.OpenPopupStack.back().Window;
    }

    // The middle of item `index` of the open menu, counting separators as items.
    ImVec2 menu_item(std::string_view id, std::size_t index) {
        ImGuiWindow* w = open_menu();
        EXPECT_NE(w, nullptr);
        // A function that returns a value cannot use an assertion that leaves the test, so it
        // records the failure and returns the origin.
        if (!w) return {};
        const float line = w->CalcFontSize();
        float y = w->DC.CursorStartPos.y;
        const std::vector<MenuItem> items = more_menu(app, entry(id));
        // Each item before the wanted one takes its height plus a gap of 6. With a 13 point font,
        // a label and a separator take 19 + 12 = 31, so the item after them has its middle at
        // 37.5. A change to the menu's spacing has to be repeated here.
        for (std::size_t i = 0; i < index; ++i) y += (items[i].label.empty() ? 6 : line) + 6;
        return {w->DC.CursorStartPos.x + 20, y + line / 2};
    }

    // Declared before the launcher, which is made from it.
    test::AppFixture fx;
    LauncherApp app = fx.make();
    test::Harness h;
};

TEST_F(ButtonsTest, MainButtonQueuesTheActionOfTheStatus) {
    struct Case {
        const char* id;
        std::optional<std::size_t> action;  // variant index
    };
    const Case cases[] = {
        {"avail", Action(action::Install{}).index()},
        {"current", Action(action::Open{}).index()},
        {"stale", Action(action::Update{}).index()},
        {"working", std::nullopt},  // progress pill
        {"soon", std::nullopt},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the count below belongs to one click.
        app.actions.clear();
        h.click(centre(kMain), main_of(c.id));
        if (!c.action) {
            EXPECT_TRUE(app.actions.empty()) << c.id;
            continue;
        }
        ASSERT_EQ(app.actions.size(), 1u) << c.id;
        EXPECT_EQ(app.actions[0].index(), *c.action) << c.id;
        EXPECT_EQ(test::action_id(app.actions[0]), c.id);
        if (const auto* install = std::get_if<action::Install>(&app.actions[0])) {
            // The main button names no version in its install action.
            EXPECT_FALSE(install->version);
        }
    }
}

TEST_F(ButtonsTest, OnlyThePrimaryButtonClicks) {
    const auto draw = main_of("avail");
    h.move(centre(kMain), draw);
    // Input state belongs to a Dear ImGui context, so the harness's one is made current before it
    // is changed. Press and release then take a frame each, because clicks are found by comparing
    // frames.
    ImGui::SetCurrentContext(h.imgui());
    ImGui::GetIO().MouseDown[1] = true;
    h.frame(draw);
    ImGui::GetIO().MouseDown[1] = false;
    h.frame(draw);
    EXPECT_TRUE(app.actions.empty());

    // The same point with the left button does queue an action, which shows that the right click
    // above was on the button.
    h.click(centre(kMain), draw);
    EXPECT_EQ(app.actions.size(), 1u);
}

TEST_F(ButtonsTest, MoreButtonTogglesItsMenu) {
    h.click(centre(kMore), menus);
    ImGuiWindow* menu = open_menu();
    ASSERT_NE(menu, nullptr);
    // A popup takes its final size from content measured in an earlier frame, so its place and
    // size are read after one more.
    h.frame(menus);
    EXPECT_GE(menu->Pos.y, kMore.bottom);  // below the button
    EXPECT_GE(menu->Size.x, 210);

    // This click lands on the button of the open menu, which has to stay closed afterwards and not
    // be opened again by the same click.
    h.click(centre(kMore), menus);
    EXPECT_EQ(open_menu(), nullptr);

    // A right click does not open it.
    h.move(centre(kMore), menus);
    ImGui::SetCurrentContext(h.imgui());
    ImGui::GetIO().MouseDown[1] = true;
    h.frame(menus);
    ImGui::GetIO().MouseDown[1] = false;
    h.frame(menus);
    EXPECT_EQ(open_menu(), nullptr);

    // Any click closes it, here one on empty space, which queues nothing.
    h.click(centre(kMore), menus);
    ASSERT_NE(open_menu(), nullptr);
    h.click({900, 600}, menus);
    EXPECT_EQ(open_menu(), nullptr);
    EXPECT_TRUE(app.actions.empty());
}

TEST_F(ButtonsTest, ClickingAnotherMoreButtonSwitchesMenus) {
    h.click(centre(kMore), menus);
    // One click has to close the first menu and open the second; the stack size below shows that
    // they are not nested.
    h.click(centre(kOtherMore), menus);
    ASSERT_NE(open_menu(), nullptr);
    h.frame(menus);
    EXPECT_EQ(h.imgui()->OpenPopupStack.Size, 1);
    h.click(menu_item("avail", 0), menus);  // "Install"
    ASSERT_EQ(app.actions.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<action::Install>(app.actions[0]));
    EXPECT_EQ(test::action_id(app.actions[0]), "avail");
    EXPECT_EQ(open_menu(), nullptr);
}

TEST_F(ButtonsTest, EachMenuItemQueuesItsAction) {
    // "current" stands between two others, so it can move both ways.
    app.settings.pinned = {"avail", "current", "stale"};  // with Move up and Move down
    const std::vector<MenuItem> items = more_menu(app, entry("current"));
    ASSERT_GT(items.size(), 8u);
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Separators have an empty label and no action to compare with.
        if (items[i].label.empty()) continue;
        app.actions.clear();
        h.click(centre(kMore), menus);
        h.frame(menus);
        h.click(menu_item("current", i), menus);
        ASSERT_EQ(app.actions.size(), 1u) << items[i].label;
        EXPECT_EQ(app.actions[0].index(), items[i].action->index()) << items[i].label;
        EXPECT_EQ(test::action_id(app.actions[0]), "current");
        EXPECT_EQ(open_menu(), nullptr) << items[i].label;
    }
}

TEST_F(ButtonsTest, MenuIsAtLeastAsWideAsItsButton) {
    const ui::Rect wide{100, 100, 420, 146};
    const auto draw = [&] { more_button(app, wide, entry("current")); };
    h.click(centre(wide), draw);
    h.frame(draw);
    ASSERT_NE(open_menu(), nullptr);
    // The button is 420 - 100 = 320 wide, well over the 210 that a menu has at least.
    EXPECT_GE(open_menu()->Size.x, 320);
}

}  // namespace
}  // namespace ov

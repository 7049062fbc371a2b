// The launcher without a mouse, and the keys of menus and dialogs.
#include <gtest/gtest.h>

#include <imgui.h>

#include <string>
#include <variant>

#include "engine/launcher_app.h"
#include "gui/harness.h"
#include "support/app_fixture.h"
#include "ui/focus.h"
#include "views/frame_update.h"
#include "views/keyboard.h"

namespace ov {
namespace {

constexpr float kWidth = 1440, kHeight = 748;

constexpr std::string_view kCatalog = R"(
[[apps]]
id = "alpha"
name = "Orvane Alpha"
releases = [{ version = "1.0.0" }]

[[apps]]
id = "beta"
name = "Orvane Beta"
releases = [{ version = "1.0.0" }]

[[apps]]
id = "gamma"
name = "Orvane Gamma"
releases = [{ version = "1.0.0" }]
)";

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.set_apps(test::apps_from(kCatalog));
        app.installed.apps.clear();
        app.installed.apps["alpha"].version = "1.0.0";
        app.settings = {};
    }

    test::AppFixture fx;
    LauncherApp app = fx.make();
    test::Harness h{kWidth, kHeight};
    std::function<void(ui::Frame&)> draw = [this](ui::Frame& f) { draw_views(app, f); };
};

TEST_F(KeyboardTest, ArrowsMoveTheRingInTheListAndEnterAndSpaceAct) {
    for (const View view : {View::Grid, View::Table}) {
        app.settings.view = view;
        app.focused.reset();
        app.actions.clear();
        h.frame([] { ui::set_focus(0, false); });
        h.rest(draw);
        h.key(ImGuiKey_DownArrow, draw);  // nothing had the keyboard: the list takes it
        EXPECT_EQ(app.focused, "alpha");  // installed apps come first
        h.key(ImGuiKey_DownArrow, draw);
        EXPECT_EQ(app.focused, "beta");
        h.key(ImGuiKey_UpArrow, draw);
        h.key(ImGuiKey_UpArrow, draw);
        EXPECT_EQ(app.focused, "alpha");  // stays at the first

        h.key(ImGuiKey_Enter, draw);
        ASSERT_EQ(app.actions.size(), 1u);
        EXPECT_TRUE(std::holds_alternative<action::ShowDetails>(app.actions[0]));
        h.key(ImGuiKey_RightArrow, draw);
        h.key(ImGuiKey_Space, draw);
        ASSERT_EQ(app.actions.size(), 2u);
        EXPECT_TRUE(std::holds_alternative<action::Install>(app.actions[1]));  // beta's main button
        EXPECT_EQ(test::action_id(app.actions[1]), "beta");
        EXPECT_EQ(app.search, "");  // the space pressed the button and typed nothing
    }
}

TEST_F(KeyboardTest, TheListIsOneStopThatKeepsItsPlace) {
    h.rest(draw);
    h.key(ImGuiKey_DownArrow, draw);
    h.key(ImGuiKey_DownArrow, draw);
    ASSERT_EQ(app.focused, "beta");
    EXPECT_TRUE(list_ring_on(app, "beta"));
    h.key(ImGuiKey_Tab, draw);  // out of the list, to the next control
    EXPECT_FALSE(list_ring_on(app, "beta"));
    h.key(ImGuiKey_Tab, draw, false, true);  // and back, on the app it left
    EXPECT_TRUE(list_ring_on(app, "beta"));
}

TEST_F(KeyboardTest, TabFromTheSearchBoxGoesToTheFirstAppShown) {
    h.rest(draw);
    h.type("orv", draw);
    h.rest(draw);
    ASSERT_TRUE(ImGui::GetIO().WantTextInput);
    h.key(ImGuiKey_Tab, draw);
    h.rest(draw);
    EXPECT_FALSE(ImGui::GetIO().WantTextInput);
    EXPECT_EQ(app.focused, "alpha");
    EXPECT_TRUE(list_ring_on(app, "alpha"));
    EXPECT_EQ(app.search, "orv");  // Tab typed nothing
}

TEST_F(KeyboardTest, ShiftF10OpensTheAppsMenuWhereArrowsMoveAndEnterPicks) {
    for (const View view : {View::Grid, View::Table}) {
        app.settings.view = view;
        app.actions.clear();
        app.focused.reset();
        h.frame([] { ui::set_focus(0, false); });
        h.rest(draw);
        h.key(ImGuiKey_DownArrow, draw);
        h.key(ImGuiKey_DownArrow, draw);
        ASSERT_EQ(app.focused, "beta");
        h.input().menu_pressed = true;
        h.rest(draw);
        ASSERT_TRUE(ImGui::IsPopupOpen(0u, ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel));
        // Beta is not installed: Install, Pin to top, Hide App, App details.
        h.key(ImGuiKey_DownArrow, draw);
        h.key(ImGuiKey_DownArrow, draw);
        h.key(ImGuiKey_Enter, draw);
        h.rest(draw);
        ASSERT_EQ(app.actions.size(), 1u);
        EXPECT_TRUE(std::holds_alternative<action::Hide>(app.actions[0]));
        EXPECT_EQ(test::action_id(app.actions[0]), "beta");
        EXPECT_FALSE(ImGui::IsPopupOpen(0u, ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel));
        EXPECT_TRUE(list_ring_on(app, "beta"));  // the ring is back where it was
    }
}

TEST_F(KeyboardTest, TypingWithNothingFocusedSearchesAndCtrlFFocusesTheSearchBox) {
    h.rest(draw);
    h.type("ga", draw);
    EXPECT_EQ(app.search, "ga");
    h.rest(draw);
    EXPECT_TRUE(ImGui::GetIO().WantTextInput);  // the entry has the keyboard now
    h.type("m", draw);
    h.rest(draw);
    EXPECT_EQ(app.search, "gam");  // typed on at the end, nothing replaced

    // The clear button empties the box.
    h.click({kWidth / 2 - 279 + 280 - 17, 24}, draw);
    h.rest(draw);
    EXPECT_EQ(app.search, "");

    // Ctrl+F from the list.
    h.key(ImGuiKey_Escape, draw);
    h.rest(draw);
    h.input().find_pressed = true;
    h.rest(draw);
    EXPECT_TRUE(ImGui::GetIO().WantTextInput);
}

TEST_F(KeyboardTest, EscapeClosesTheMoreMenu) {
    app.settings.view = View::Table;
    h.rest(draw);
    // The first row's "more" button: 34 wide, 12 inside the row's right edge.
    h.click({kWidth - 20 - 12 - 17, 122}, draw);
    h.rest(draw);
    ASSERT_TRUE(ImGui::IsPopupOpen(0u, ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel));
    h.key(ImGuiKey_Escape, draw);
    h.rest(draw);
    EXPECT_FALSE(ImGui::IsPopupOpen(0u, ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel));
}

TEST_F(KeyboardTest, TheLaunchOptionsFieldTakesTypingAtOnceAndEnterSaves) {
    app.flags_edit = std::pair<std::string, std::string>{"alpha", ""};
    h.rest(draw);
    h.type("--fast", draw);
    h.rest(draw);
    ASSERT_TRUE(app.flags_edit);
    EXPECT_EQ(app.flags_edit->second, "--fast");
    h.key(ImGuiKey_Enter, draw);
    ASSERT_EQ(app.actions.size(), 1u);
    const auto* saved = std::get_if<action::SaveFlags>(&app.actions[0]);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->text, "--fast");
}

}  // namespace
}  // namespace ov

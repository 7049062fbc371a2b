// The launcher without a mouse, and the keys of menus and dialogs.
#include <gtest/gtest.h>

#include <imgui.h>

#include <string>
#include <variant>

#include "app/launcher_app.h"
#include "app/views/keyboard.h"
#include "app/views/views.h"
#include "gui/harness.h"
#include "support/app_fixture.h"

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
        app.apps = test::apps_from(kCatalog);
        app.installed.apps.clear();
        app.installed.apps["alpha"].version = "1.0.0";
        app.settings = {};
    }

    test::AppFixture fx;
    LauncherApp app = fx.make();
    test::Harness h{kWidth, kHeight};
    std::function<void(ui::Frame&)> draw = [this](ui::Frame& f) {
        handle_list_keys(app, f);
        draw_title_bar(app, f, {0, 0, kWidth, 48});
        draw_list_area(app, {0, 48, kWidth, kHeight - 34});
        if (app.flags_edit) draw_flags_dialog(app);
    };
};

TEST_F(KeyboardTest, ArrowsMoveTheFocusAndEnterAndSpaceAct) {
    for (const View view : {View::Grid, View::Table}) {
        app.settings.view = view;
        app.focused.reset();
        app.actions.clear();
        h.rest(draw);
        h.key(ImGuiKey_DownArrow, draw);
        EXPECT_EQ(app.focused, "alpha");  // installed apps come first
        h.key(ImGuiKey_Tab, draw);
        EXPECT_EQ(app.focused, "beta");
        h.key(ImGuiKey_Tab, draw, false, true);
        EXPECT_EQ(app.focused, "alpha");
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

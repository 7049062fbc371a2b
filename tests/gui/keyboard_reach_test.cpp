// The whole window by keyboard: every control is reached by Tab, dialogs, the drawer and
// menus keep the ring while they are open, and Escape gives it back where it was.
#include <gtest/gtest.h>

#include <imgui.h>

#include <string>
#include <variant>

#include "engine/launcher_app.h"
#include "gui/harness.h"
#include "gui/screen_text.h"
#include "support/app_fixture.h"
#include "ui/context.h"
#include "ui/focus.h"
#include "views/frame_update.h"
#include "views/keyboard.h"

namespace ov {
namespace {

namespace text = test::screen_text;

constexpr float kWidth = 1440, kHeight = 748;

constexpr std::string_view kCatalog = R"(
[[apps]]
id = "alpha"
name = "Orvane Alpha"
releases = [{ version = "1.0.0" }]

[[apps]]
id = "beta"
name = "Orvane Beta"
website = "https://example.org/beta"
shots = [{ caption = "One" }, { caption = "Two" }]
releases = [{ version = "1.0.0" }]
)";

// The stop that has the keyboard, as the last frame registered it.
const ui::Stop* ring() {
    const ui::FocusState& s = ui::context().focus;
    for (const ui::Stop& stop : s.stops)
        if (stop.id == s.focused) return &stop;
    return nullptr;
}

bool inside(const ui::Stop* stop, const ui::Rect& area) {
    return stop && stop->rect.left >= area.left - 1 && stop->rect.right <= area.right + 1 &&
           stop->rect.top >= area.top - 1 && stop->rect.bottom <= area.bottom + 1;
}

class KeyboardReach : public ::testing::Test {
protected:
    void SetUp() override {
        app.set_apps(test::apps_from(kCatalog));
        app.installed.apps.clear();
        app.installed.apps["alpha"].version = "1.0.0";
    }

    // The views as the launcher draws them, with the actions that only open or close a
    // view carried out; the others are kept for the test.
    void draw(ui::Frame& f) {
        draw_views(app, f);
        test::carry_out<action::ShowDetails, action::CloseDetails, action::ShowPicture, action::ClosePicture,
                        action::OpenSettings, action::CloseSettings, action::AskUninstall>(app);
        for (Action& a : std::exchange(app.actions, {})) taken.push_back(std::move(a));
    }

    // Tab until the ring is on a control inside `area`; false after a whole round.
    bool tab_to(const ui::Rect& area) {
        for (int i = 0; i < 40; ++i) {
            if (inside(ring(), area)) return true;
            h.key(ImGuiKey_Tab, fn);
        }
        return inside(ring(), area);
    }
    // Tab until the ring is on the control labelled `label`.
    bool tab_to(std::string_view label) {
        for (int i = 0; i < 40; ++i) {
            const auto found = text::find(label);
            if (!found.empty() && ring() && ui::contains(ring()->rect, ui::center(found.back()))) return true;
            h.key(ImGuiKey_Tab, fn);
        }
        return false;
    }

    test::AppFixture fx;
    LauncherApp app = fx.make();
    test::Harness h{kWidth, kHeight};
    std::vector<Action> taken;
    std::function<void(ui::Frame&)> fn = [this](ui::Frame& f) { draw(f); };
};

TEST_F(KeyboardReach, TabReachesEveryControlOfTheWindowInReadingOrder) {
    h.rest(fn);
    // Search box, list, sort, check, view switch, settings, minimize, maximize, close,
    // then the controls inside the list and the footer's link: a round comes back.
    std::vector<ImGuiID> round;
    for (int i = 0; i < 60; ++i) {
        h.key(ImGuiKey_Tab, fn);
        const ImGuiID id = ui::focused_id();
        if (!round.empty() && id == round.front()) break;
        round.push_back(id);
    }
    ASSERT_GE(round.size(), 10u);
    EXPECT_EQ(round[0], search_stop_id());
    EXPECT_EQ(round[1], list_stop_id());
    // Each title-bar button, in order from the left, and the footer's link last.
    const float y = 24;
    std::vector<float> xs;
    for (const ImGuiID id : round) {
        h.frame([&] { ui::set_focus(id, true); });
        h.frame(fn);
        const ui::Stop* stop = ring();
        ASSERT_NE(stop, nullptr);
        if (stop->rect.top < y && stop->rect.bottom > y) xs.push_back(stop->rect.left);
    }
    EXPECT_GE(xs.size(), 8u);  // search, sort, check, view, settings, minimize, maximize, close
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
    const ui::Stop* last = nullptr;
    h.frame([&] { ui::set_focus(round.back(), true); });
    h.frame(fn);
    last = ring();
    ASSERT_NE(last, nullptr);
    EXPECT_GT(last->rect.top, kHeight - 34);  // the footer's catalog link
}

TEST_F(KeyboardReach, TheSettingsWindowKeepsTheRingAndEscapeGivesItBack) {
    h.rest(fn);
    const ui::Rect gear{kWidth - 186, 0, kWidth - 138, 48};
    ASSERT_TRUE(tab_to(gear));
    h.key(ImGuiKey_Enter, fn);
    h.rest(fn);
    ASSERT_TRUE(app.settings_open);
    // Forty presses of Tab never leave the window.
    for (int i = 0; i < 40; ++i) {
        h.key(ImGuiKey_Tab, fn);
        ASSERT_NE(ring(), nullptr);
        EXPECT_NE(ring()->trap, 0u) << i;
    }
    // Space toggles the box the ring is on, as a click would.
    ASSERT_TRUE(tab_to("Hide community apps"));
    const bool before = app.settings.hide_community_apps;
    h.key(ImGuiKey_Space, fn);
    h.rest(fn);
    EXPECT_NE(app.settings.hide_community_apps, before);

    h.key(ImGuiKey_Escape, fn);
    h.rest(fn);
    EXPECT_FALSE(app.settings_open);
    EXPECT_TRUE(inside(ring(), gear));
}

TEST_F(KeyboardReach, TheDrawerKeepsTheRingItsButtonsActAndEscapeReturnsToTheApp) {
    h.rest(fn);
    h.key(ImGuiKey_DownArrow, fn);
    h.key(ImGuiKey_DownArrow, fn);
    ASSERT_EQ(app.focused, "beta");
    h.key(ImGuiKey_Enter, fn);
    h.rest(fn);
    ASSERT_EQ(app.details, "beta");
    for (int i = 0; i < 30; ++i) {
        h.key(ImGuiKey_Tab, fn);
        ASSERT_NE(ring(), nullptr);
        EXPECT_NE(ring()->trap, 0u) << i;
    }
    // The drawer's Install button, by keyboard.
    ASSERT_TRUE(tab_to("INSTALL"));
    h.key(ImGuiKey_Space, fn);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<action::Install>(taken[0]));
    EXPECT_EQ(test::action_id(taken[0]), "beta");

    h.key(ImGuiKey_Escape, fn);
    h.rest(fn);
    EXPECT_FALSE(app.details);
    EXPECT_TRUE(list_ring_on(app, "beta"));
}

TEST_F(KeyboardReach, TheUninstallDialogIsReachedFromTheMenuAndCancelledByKeyboard) {
    h.rest(fn);
    h.key(ImGuiKey_DownArrow, fn);
    ASSERT_EQ(app.focused, "alpha");
    h.input().menu_pressed = true;
    h.rest(fn);
    // Alpha is installed: Open, Launch options…, Pin to top, Hide App, App details, Reinstall, Uninstall….
    for (int i = 0; i < 6; ++i) h.key(ImGuiKey_DownArrow, fn);
    h.key(ImGuiKey_Enter, fn);
    h.rest(fn);
    ASSERT_EQ(app.confirm_uninstall, "alpha");
    // The ring starts on Cancel: Enter there uninstalls nothing.
    h.key(ImGuiKey_Enter, fn);
    h.rest(fn);
    EXPECT_FALSE(app.confirm_uninstall);
    EXPECT_TRUE(taken.empty());
    EXPECT_TRUE(list_ring_on(app, "alpha"));
}

}  // namespace
}  // namespace ov

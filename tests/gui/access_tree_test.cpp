// What a screen reader is told: the tree of controls the views draw, with roles, names,
// states and places, built only while it is wanted.
#include <gtest/gtest.h>

#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/launcher_app.h"
#include "gui/harness.h"
#include "support/app_fixture.h"
#include "ui/access.h"
#include "ui/focus.h"
#include "ui/interact.h"
#include "views/frame_update.h"

namespace ov {
namespace {

constexpr float kWidth = 1440, kHeight = 748;

// Returns the first node with this exact name, or nullptr. The pointer leads into the tree itself,
// so look the node up again after drawing instead of keeping it.
const ui::AccessNode* find(ui::Role role, std::string_view name) {
    for (const ui::AccessNode& node : ui::access_tree())
        if (node.role == role && node.name == name) return &node;
    return nullptr;
}

// Direct children only, in tree order; a control nested one level deeper is not found. The
// pointers last no longer than those from find.
std::vector<const ui::AccessNode*> children_of(ImGuiID parent) {
    std::vector<const ui::AccessNode*> out;
    for (const ui::AccessNode& node : ui::access_tree())
        if (node.parent == parent) out.push_back(&node);
    return out;
}

bool has_child(ImGuiID parent, ui::Role role, std::string_view name) {
    const auto children = children_of(parent);
    return std::any_of(children.begin(), children.end(),
                       [&](const ui::AccessNode* n) { return n->role == role && n->name == name; });
}

// Gives each test its own app with two catalog entries, of which only alpha is installed, so both
// states can be seen side by side. Tests change app, draw through the harness, then read
// ui::access_tree().
class AccessTree : public ::testing::Test {
protected:
    void SetUp() override {
        app.set_apps(test::apps_from(R"(
[[apps]]
id = "alpha"
name = "Orvane Alpha"
releases = [{ version = "1.0.0" }]
[[apps]]
id = "beta"
name = "Orvane Beta"
releases = [{ version = "1.0.0" }]
)"));
        // Whatever the fixture's app starts with is dropped, so that alpha is the sole installed
        // app.
        app.installed.apps.clear();
        app.installed.apps["alpha"].version = "1.0.0";
        // Asked for again before each test, because one of them switches it off.
        h.frame([] { ui::want_access(true); });
    }

    // The order matters: app is made from fx, so fx must be constructed before it and destroyed
    // after it.
    test::AppFixture fx;
    LauncherApp app = fx.make();
    test::Harness h{kWidth, kHeight};
    // Captures this, not a copy of app, so a setting changed between two draws shows in the next
    // one.
    std::function<void(ui::Frame&)> draw = [this](ui::Frame& f) { draw_views(app, f); };
};

TEST_F(AccessTree, EachAppIsNamedWithItsStatusAndHoldsItsButtons) {
    // Both views must tell a listener the same things; only the roles differ, List with ListItem
    // or Table with Row.
    for (const View view : {View::Grid, View::Table}) {
        app.settings.view = view;
        h.rest(draw);
        const ui::Role item = view == View::Grid ? ui::Role::ListItem : ui::Role::Row;
        const ui::AccessNode* beta = find(item, "Orvane Beta");
        ASSERT_NE(beta, nullptr);
        // Its status in words, so that a listener hears whether it is installed.
        EXPECT_TRUE(beta->description.starts_with("Installed") || beta->description.starts_with("Available") ||
                    beta->description.starts_with("Update") || beta->description.starts_with("Coming"))
            << beta->description;
        // The app's name is part of the label, since "More actions" alone would sound the same for
        // every app.
        EXPECT_TRUE(has_child(beta->id, ui::Role::Button, "More actions for Orvane Beta"));
        const ui::AccessNode* list = find(view == View::Grid ? ui::Role::List : ui::Role::Table, "Apps");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(beta->parent, list->id);
        const ui::AccessNode* alpha = find(item, "Orvane Alpha");
        ASSERT_NE(alpha, nullptr);
        // Alpha is used here because it is the installed one and so can be opened. Either label
        // will do.
        const auto buttons = children_of(alpha->id);
        EXPECT_TRUE(std::any_of(buttons.begin(), buttons.end(), [](const ui::AccessNode* n) {
            return n->role == ui::Role::Button && (n->name == "Open" || n->name == "Open Alpha");
        }));
    }
}

TEST_F(AccessTree, IconButtonsAreNamedByTheirHoverTextAndTheSearchBoxByItsText) {
    // Set before drawing, so that the box has a text to report apart from its name, "Search apps".
    app.search = "orv";
    h.rest(draw);
    for (const char* name : {"Settings", "Minimize", "Maximize", "Close", "Check for updates", "Clear the search"})
        EXPECT_NE(find(ui::Role::Button, name), nullptr) << name;
    const ui::AccessNode* search = find(ui::Role::Entry, "Search apps");
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->text, "orv");
    EXPECT_NE(find(ui::Role::ComboBox, "Sort"), nullptr);
    EXPECT_NE(find(ui::Role::Link, "Catalog"), nullptr);

    // The ring's place is the focused node.
    h.key(ImGuiKey_Tab, draw);
    h.rest(draw);
    // The earlier pointer belongs to the tree from before the key press, so the node is fetched
    // anew. One Tab from the start must land on the search box.
    search = find(ui::Role::Entry, "Search apps");
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->states & ui::state::kFocused);
    EXPECT_TRUE(search->states & ui::state::kFocusable);
}

TEST_F(AccessTree, ADownloadsProgressAndTheTablesSortAreRead) {
    // Queuing the install is what gives beta a progress bar; the test looks for it among the
    // item's own children, so that the progress is read as part of that app.
    app.queue("beta", JobKind::Install, std::nullopt);
    app.settings.view = View::Grid;
    h.rest(draw);
    const ui::AccessNode* beta = find(ui::Role::ListItem, "Orvane Beta");
    ASSERT_NE(beta, nullptr);
    const auto children = children_of(beta->id);
    const auto progress = std::find_if(children.begin(), children.end(),
                                       [](const ui::AccessNode* n) { return n->role == ui::Role::ProgressBar; });
    ASSERT_NE(progress, children.end());
    // The value is a fraction from 0 to 1, not a percentage.
    EXPECT_GE((*progress)->value, 0.0f);
    EXPECT_LE((*progress)->value, 1.0f);
    EXPECT_FALSE((*progress)->name.empty());

    app.settings.view = View::Table;
    app.settings.sort = SortKey::NameZa;
    h.rest(draw);
    // Headers are counted instead of searched for, so a second column wrongly marked as sorted
    // fails too. Z to A is the descending order, hence kSortedDown.
    int sorted = 0;
    for (const ui::AccessNode& node : ui::access_tree())
        if (node.role == ui::Role::ColumnHeader && (node.states & ui::state::kSortedDown)) ++sorted;
    EXPECT_EQ(sorted, 1);
}

TEST_F(AccessTree, ADialogIsModalNamedByItsTitleAndHoldsItsButtons) {
    // The state takes the app's id, while the title below is built from its display name.
    app.confirm_uninstall = "alpha";
    h.rest(draw);
    const ui::AccessNode* dialog = find(ui::Role::Dialog, "Uninstall Orvane Alpha?");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->states & ui::state::kModal);
    EXPECT_TRUE(has_child(dialog->id, ui::Role::Button, "Cancel"));
    EXPECT_TRUE(has_child(dialog->id, ui::Role::Button, "Uninstall"));
}

TEST_F(AccessTree, NothingIsBuiltWhileNoOneAsks) {
    h.rest(draw);
    // Without this check the last one would prove nothing, as a tree that was never filled is
    // empty as well.
    ASSERT_FALSE(ui::access_tree().empty());
    h.frame([] { ui::want_access(false); });
    h.rest(draw);
    EXPECT_TRUE(ui::access_tree().empty());
}

}  // namespace
}  // namespace ov

namespace ov {
namespace {

// A screen reader may press twice before the window's next frame: both presses act, once.
TEST(AccessRequests, EveryPressBeforeAFrameActsAsOneClick) {
    test::Harness h;
    int first = 0, second = 0;
    // Adds up clicks over all frames, so a press that acts twice shows as 2 and a lost one as 0.
    const auto draw = [&] {
        first += ui::interact(ImGui::GetID("first"), {10, 10, 90, 40}).clicked;
        second += ui::interact(ImGui::GetID("second"), {100, 10, 180, 40}).clicked;
    };
    ImGuiID ids[2] = {};
    // The ids are taken inside a frame, as ImGui derives them from the current window's id stack.
    // Drawing here also shows both controls once before anything is pressed.
    h.frame([&] {
        ids[0] = ImGui::GetID("first");
        ids[1] = ImGui::GetID("second");
        draw();
    });
    // Neither control is drawn in this frame, so both requests are waiting when the next one
    // starts. If the second replaced the first, first would stay 0.
    h.frame([&] {
        ui::take_access_request({.kind = platform::AccessRequest::Kind::Press, .id = ids[0]});
        ui::take_access_request({.kind = platform::AccessRequest::Kind::Press, .id = ids[1]});
    });
    h.frame(draw);
    // The second draw shows that a press is used up by the first and doesn't click again.
    h.frame(draw);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

}  // namespace
}  // namespace ov

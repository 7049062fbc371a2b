// What a screen reader is told between two frames: only what changed, and a toast once.
#include <gtest/gtest.h>

#include "platform/access_bridge.h"

namespace ov::platform {
namespace {

using R = AccessRole;
namespace st = access_state;

// A test that doesn't pass `active` compares two active windows, so activation plays no part in
// its result. The window name and bounds are the same in each tree and can't cause a difference.
AccessibleTree tree(std::vector<AccessibleNode> nodes, bool active = true) {
    return {.window_name = "Suite OV", .window = {0, 0, 800, 600}, .window_active = active, .nodes = std::move(nodes)};
}

// Parent 0 puts a node at the top level. Test ids start at 1, which leaves 0 free: a focus report
// of 0 means the window itself.
AccessibleNode node(std::uint32_t id, std::string name, std::uint32_t states = 0, std::uint32_t parent = 0,
                    R role = R::Button) {
    return {.id = id, .parent = parent, .role = role, .name = std::move(name), .states = states};
}

TEST(AccessChanges, TheSameTreeSaysNothing) {
    // Node 1 holds the focus on both sides, so an unchanged focus must give an empty result rather
    // than its id.
    const AccessibleTree t = tree({node(1, "Finch", st::kFocusable | st::kFocused), node(2, "Open", 0, 1)});
    const AccessChanges c = access_changes(t, t);
    EXPECT_FALSE(c.children);
    EXPECT_TRUE(c.added.empty() && c.removed.empty() && c.renamed.empty() && c.states.empty());
    EXPECT_FALSE(c.focus.has_value());
    EXPECT_TRUE(c.announced.empty());
}

TEST(AccessChanges, EachKindOfChangeIsToldOnce) {
    AccessibleNode bar = node(5, "Downloading", 0, 1, R::ProgressBar);
    bar.value = 0.25f;
    AccessibleNode entry = node(6, "Search", st::kFocusable, 0, R::Entry);
    const AccessibleTree before =
        tree({node(1, "Finch", st::kFocusable), node(2, "Install", 0, 1), node(3, "Gone", 0, 1), bar, entry});
    // `before` already holds its own copies of bar and entry, so these edits reach only the
    // `after` tree.
    bar.value = 0.5f;
    entry.text = "fi";
    entry.states |= st::kFocused;
    AccessibleNode toast = node(9, "Finch was installed", 0, 0, R::Notification);
    const AccessibleTree after =
        tree({node(1, "Finch", st::kFocusable | st::kSelected), node(2, "Open", 0, 1), bar, entry, toast});
    const AccessChanges c = access_changes(before, after);
    EXPECT_TRUE(c.children);
    EXPECT_EQ(c.added, (std::vector<std::uint32_t>{9}));
    EXPECT_EQ(c.removed, (std::vector<std::uint32_t>{3}));
    EXPECT_EQ(c.renamed, (std::vector<std::uint32_t>{2}));
    EXPECT_EQ(c.values, (std::vector<std::uint32_t>{5}));
    EXPECT_EQ(c.texts, (std::vector<std::uint32_t>{6}));
    ASSERT_EQ(c.states.size(), 1u);  // focus is told apart, not as a state flip
    // Node 1 is focusable on both sides, so the pair carries just the bit that flipped.
    EXPECT_EQ(c.states[0], std::make_pair(std::uint32_t{1}, st::kSelected));
    EXPECT_EQ(c.focus, std::optional<std::uint32_t>{6});
    EXPECT_EQ(c.announced, (std::vector<std::uint32_t>{9}));
    // The toast, still shown a frame later, is not read again.
    EXPECT_TRUE(access_changes(after, after).announced.empty());
}

TEST(AccessChanges, FocusIsToldAgainWhenTheWindowIsActivatedAndWhenItLeavesForTheWindow) {
    const AccessibleTree inactive = tree({node(1, "Finch", st::kFocusable | st::kFocused)}, false);
    const AccessibleTree active = tree({node(1, "Finch", st::kFocusable | st::kFocused)}, true);
    // Node 1 has the focus in both trees; the window turning active is enough to report it again,
    // while turning inactive reports nothing.
    EXPECT_EQ(access_changes(inactive, active).focus, std::optional<std::uint32_t>{1});
    EXPECT_FALSE(access_changes(active, inactive).focus.has_value());
    const AccessibleTree none = tree({node(1, "Finch", st::kFocusable)});
    // The window stays active but no node has the focus any more, which is told as 0, not as an
    // empty result.
    EXPECT_EQ(access_changes(active, none).focus, std::optional<std::uint32_t>{0});
}

TEST(AccessChanges, ANodeThatMovesToAnotherParentLeavesOneAndJoinsTheOther) {
    const AccessChanges c = access_changes(tree({node(1, "A"), node(2, "B"), node(3, "Open", 0, 1)}),
                                           tree({node(1, "A"), node(2, "B"), node(3, "Open", 0, 2)}));
    // Node 3 keeps its id while its parent goes from 1 to 2, so the same id appears in both lists.
    EXPECT_EQ(c.removed, (std::vector<std::uint32_t>{3}));
    EXPECT_EQ(c.added, (std::vector<std::uint32_t>{3}));
}

}  // namespace
}  // namespace ov::platform

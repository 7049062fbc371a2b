// What a screen reader on Linux is told when the window's tree changes: the AT-SPI2
// events between two trees, in an order a client's copy of the tree can follow, and the
// character offsets of an entry's UTF-8 text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/posix/atspi_events.h"

namespace ov {
namespace {

using platform::AccessibleNode;
using platform::AccessibleTree;
using platform::AccessRole;
using namespace platform::access_state;
namespace atspi = platform::atspi;

// The name is moved into the new node. Fields not listed here, such as text, value and
// description, keep their defaults, so a test that needs one sets it afterwards. A parent of 0
// puts the node directly under the window, whose own events carry object 0.
AccessibleNode node(std::uint32_t id, std::uint32_t parent, AccessRole role, std::string name = "",
                    std::uint32_t states = 0) {
    return {.id = id, .parent = parent, .role = role, .name = std::move(name), .states = states};
}

// Both trees of a case get the same window name, so a title change never mixes into the expected
// events. The active flag defaults to true for the same reason: only the case that passes false
// sees the window events.
AccessibleTree tree(std::vector<AccessibleNode> nodes, bool active = true) {
    return {.window_name = "Suite OV", .window_active = active, .nodes = std::move(nodes)};
}

// "object member detail detail1 detail2 data", the data as the event carries it.
std::string describe(const atspi::Event& e) {
    // An empty detail still leaves its two separating spaces, which is why expected strings read
    // "3 RemoveAccessible  0 0 (cache)" with a double space.
    std::string out = std::to_string(e.object) + " " + e.member + " " + e.detail + " " + std::to_string(e.detail1) +
                      " " + std::to_string(e.detail2);
    // Only the field that the data kind selects is printed. Child and Role share e.child, so a
    // role number prints as "role 55" and cannot be confused with "child 55".
    switch (e.data) {
        case atspi::Event::Data::None: break;
        case atspi::Event::Data::Child: out += " child " + std::to_string(e.child); break;
        case atspi::Event::Data::Text: out += " '" + e.text + "'"; break;
        // The cast drops any fraction, so a progress of 0.5 told as 50 percent prints "50".
        case atspi::Event::Data::Number: out += " " + std::to_string(int(e.number)); break;
        case atspi::Event::Data::Role: out += " role " + std::to_string(e.child); break;
    }
    // Building a std::string makes this a comparison of characters, not of pointers. Only the
    // window and cache interfaces get a suffix; an event on another interface prints without one.
    if (std::string(e.interface) == atspi::kWindowEvents) out += " (window)";
    if (std::string(e.interface) == atspi::kCacheEvents) out += " (cache)";
    return out;
}

// The trees come by value so they can be moved into the index. Both indexed trees are temporaries
// of the loop header and may be gone before the body runs, so an event must not point into them.
std::vector<std::string> events(AccessibleTree before, AccessibleTree after) {
    std::vector<std::string> out;
    for (const atspi::Event& e :
         atspi::events_between(atspi::index_tree(std::move(before)), atspi::index_tree(std::move(after))))
        out.push_back(describe(e));
    return out;
}

// Shared root of most cases. It is child 0 of the window, so a toast placed after it under the
// window is added at index 1.
const AccessibleNode kList = node(1, 0, AccessRole::List, "Apps");
// The parent is fixed at 1, the id of kList, so a tree using item() needs kList or another node
// with that id. A child's index follows from its place in the node vector, not from its id.
AccessibleNode item(std::uint32_t id, std::string name = "") { return node(id, 1, AccessRole::ListItem, name); }

// Whole event lists are compared in order, so a missing, extra or swapped event fails the case.
TEST(AtspiEvents, EachChangeIsToldOnceInAnOrderACopyOfTheTreeCanFollow) {
    // Both nodes keep id 9, which makes them one control whose text changes rather than one that
    // goes and one that comes. "kité" is 5 bytes but 4 characters, so the insert must say 4. The
    // shared start "ki" is not spared: the whole old text is deleted first.
    AccessibleNode entry = node(9, 0, AccessRole::Entry, "Search apps");
    AccessibleNode typed = entry;
    entry.text = "ki";
    typed.text = "kité";
    // The parent is item 2, so the progress case lists item(2) in both trees. 0.25 and 0.5 are
    // exact in binary, so the percentage comes out as exactly 50.
    AccessibleNode bar = node(7, 2, AccessRole::ProgressBar, "Downloading");
    bar.value = 0.25f;
    AccessibleNode moved_bar = bar;
    moved_bar.value = 0.5f;
    AccessibleNode described = item(2, "Kite");
    described.description = "Installed";

    struct Case {
        const char* what;
        AccessibleTree before, after;
        // An empty list demands that no event is sent at all, as for two equal trees.
        std::vector<std::string> expected;
    };
    // Removal runs backwards so that each index holds in the client's copy at that moment: from 2,
    // 3, 4 down to 2, child 4 leaves index 2, then child 3 leaves index 1. Node 5 went along with
    // its parent 4, so it gets no ChildrenChanged, only a cache removal. A node that moves or is
    // sorted anew gets no cache removal, because it still exists. When sorting and removal meet,
    // the cache removals stand between the removes and the adds.
    const Case cases[] = {
        {"nothing changed", tree({kList, item(2), item(3)}), tree({kList, item(2), item(3)}), {}},
        {"a child between two others is added at its index",
         tree({kList, item(2), item(3)}),
         tree({kList, item(2), item(4), item(3)}),
         {"1 ChildrenChanged add 1 0 child 4"}},
        {"a subtree that comes is told by its top",
         tree({kList}),
         tree({kList, item(2), node(5, 2, AccessRole::Button, "Install")}),
         {"1 ChildrenChanged add 0 0 child 2"}},
        {"children that go are told last first, each at its index then",
         tree({kList, item(2), item(3), item(4), node(5, 4, AccessRole::Button)}),
         tree({kList, item(2)}),
         {"1 ChildrenChanged remove 2 0 child 4", "1 ChildrenChanged remove 1 0 child 3",
          "3 RemoveAccessible  0 0 (cache)", "4 RemoveAccessible  0 0 (cache)", "5 RemoveAccessible  0 0 (cache)"}},
        {"a node that moves leaves one parent and joins the other",
         tree({kList, item(2), item(3), node(5, 2, AccessRole::Button)}),
         tree({kList, item(2), item(3), node(5, 3, AccessRole::Button)}),
         {"2 ChildrenChanged remove 0 0 child 5", "3 ChildrenChanged add 0 0 child 5"}},
        {"a list sorted anew tells its children again, as a copy cannot move one",
         tree({kList, item(2), item(3)}),
         tree({kList, item(3), item(2)}),
         {"1 ChildrenChanged remove 1 0 child 3", "1 ChildrenChanged remove 0 0 child 2",
          "1 ChildrenChanged add 0 0 child 3", "1 ChildrenChanged add 1 0 child 2"}},
        {"a list sorted anew while one child goes and one comes",
         tree({kList, item(2), item(3), item(4)}),
         tree({kList, item(4), item(5), item(2)}),
         {"1 ChildrenChanged remove 2 0 child 4", "1 ChildrenChanged remove 1 0 child 3",
          "1 ChildrenChanged remove 0 0 child 2", "3 RemoveAccessible  0 0 (cache)",
          "1 ChildrenChanged add 0 0 child 4", "1 ChildrenChanged add 1 0 child 5",
          "1 ChildrenChanged add 2 0 child 2"}},
        {"a new description",
         tree({kList, item(2, "Kite")}),
         tree({kList, described}),
         {"2 PropertyChange accessible-description 0 0 'Installed'"}},
        {"a list that becomes a table keeps its id and changes its role",
         tree({kList}),
         tree({node(1, 0, AccessRole::Table, "Apps")}),
         {"1 PropertyChange accessible-role 0 0 role 55"}},
        {"the keyboard moves: the old control loses focus before the new one gains it",
         tree({kList, node(2, 1, AccessRole::ListItem, "", kFocused), item(3)}),
         tree({kList, item(2), node(3, 1, AccessRole::ListItem, "", kFocused)}),
         {"2 StateChanged focused 0 0", "3 StateChanged focused 1 0"}},
        {"a control turned off and a menu opened",
         tree({node(5, 0, AccessRole::Button, "Install"), node(6, 0, AccessRole::Button, "More")}),
         tree({node(5, 0, AccessRole::Button, "Install", kDisabled), node(6, 0, AccessRole::Button, "More", kExpanded)}),
         {"5 StateChanged enabled 0 0", "5 StateChanged sensitive 0 0", "6 StateChanged expanded 1 0"}},
        {"a column sorted the other way changes its attributes",
         tree({node(4, 0, AccessRole::ColumnHeader, "Name", kSortedUp)}),
         tree({node(4, 0, AccessRole::ColumnHeader, "Name", kSortedDown)}),
         {"4 AttributesChanged  0 0"}},
        {"a download's progress, in percent",
         tree({kList, item(2), bar}),
         tree({kList, item(2), moved_bar}),
         {"7 PropertyChange accessible-value 0 0 50"}},
        {"an entry's text: the old taken out, the new put in, counted in characters",
         tree({entry}),
         tree({typed}),
         {"9 TextChanged delete 0 2 'ki'", "9 TextChanged insert 0 4 'kité'"}},
        {"the window comes to the front",
         tree({kList}, false),
         tree({kList}, true),
         {"0 StateChanged active 1 0", "0 Activate  0 0 'Suite OV' (window)"}},
        {"a toast is added and read once",
         tree({kList}),
         tree({kList, node(8, 0, AccessRole::Notification, "Kite was installed")}),
         {"0 ChildrenChanged add 1 0 child 8", "8 Announcement  1 0 'Kite was installed'"}},
    };
    // A failed case prints its description and the loop goes on, so one run shows all that differ.
    for (const Case& c : cases) EXPECT_EQ(events(c.before, c.after), c.expected) << c.what;
}

TEST(AtspiEvents, TextOffsetsCountCharactersNotBytes) {
    // The string is 1 + 2 + 3 + 4 + 1 = 11 bytes long, so counting bytes anywhere gives a visibly
    // wrong answer.
    const std::string text = "a\u00e9\u20ac\U0001F600b";  // 1, 2, 3 and 4 bytes
    EXPECT_EQ(atspi::character_count(text), 5);
    struct Range {
        int start, end;
        std::string expected;
    };
    // The end is exclusive: 1 to 3 gives characters 1 and 2. An end of -1 means the end of the
    // text, 99 is cut back to it, a start of -3 counts as 0, and a range that runs backwards is
    // empty.
    const Range ranges[] = {
        {0, -1, text}, {1, 3, "\u00e9\u20ac"}, {3, 5, "\U0001F600b"}, {4, 99, "b"}, {-3, 1, "a"}, {3, 2, ""},
    };
    for (const Range& r : ranges)
        EXPECT_EQ(atspi::characters(text, r.start, r.end), r.expected) << r.start << ", " << r.end;
    // The last code, 0, belongs to index 5, one past the final character; index -1 must give 0 as
    // well.
    const std::uint32_t codes[] = {'a', 0xE9, 0x20AC, 0x1F600, 'b', 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(atspi::character_at(text, i), codes[i]) << i;
    EXPECT_EQ(atspi::character_at(text, -1), 0u);
}

}  // namespace
}  // namespace ov

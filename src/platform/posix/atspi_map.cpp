/*
 * Translates the launcher's roles, state bits and UTF-8 texts into AT-SPI2's numbers, words and
 * character offsets, and indexes a tree for lookup by id. The translations are pure functions,
 * while index_tree builds the maps that find and children_of read later. states_of gives a node's
 * full state set and state_flips the changes between two sets, so the two must map a bit to the
 * same state. The text functions share one rule: a character starts at each byte that is not a
 * UTF-8 continuation byte.
 */
#include "platform/posix/atspi_map.h"

#include <algorithm>

namespace ov::platform::atspi {
namespace {

namespace bit = access_state;

// A selected push button is a toggle that is down.
State selected_state(AccessRole role) { return role == AccessRole::Button ? State::Pressed : State::Selected; }

// The words go out as the detail of StateChanged events. The switch has no default, so a compiler
// can warn when a new State lacks its word.
std::string_view state_name(State state) {
    switch (state) {
        case State::Active: return "active";
        case State::Checkable: return "checkable";
        case State::Checked: return "checked";
        case State::Editable: return "editable";
        case State::Enabled: return "enabled";
        case State::Expandable: return "expandable";
        case State::Expanded: return "expanded";
        case State::Focusable: return "focusable";
        case State::Focused: return "focused";
        case State::Modal: return "modal";
        case State::Pressed: return "pressed";
        case State::Selectable: return "selectable";
        case State::Selected: return "selected";
        case State::Sensitive: return "sensitive";
        case State::Showing: return "showing";
        case State::SingleLine: return "single-line";
        case State::Visible: return "visible";
        case State::ReadOnly: return "read-only";
    }
    return {};
}

// The byte where character `offset` starts; the text's size past its end.
std::size_t byte_of(std::string_view text, int offset) {
    // Bytes of the form 10xxxxxx continue a character and are skipped without being counted. In
    // "aéb", bytes 61 C3 A9 62, offset 2 passes 61 and C3, skips A9 and stops at byte 3. A
    // negative offset would match nothing and give the size, so callers rule it out first.
    std::size_t at = 0;
    for (int seen = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
        if (seen++ == offset) return at;
    }
    return text.size();
}

}  // namespace

// The number goes into role change events as well. A role with no case here reads as 0, "invalid".
Role role_of(AccessRole role) {
    switch (role) {
        case AccessRole::Window: return {kRoleFrame, "frame"};
        case AccessRole::Button: return {43, "push button"};
        case AccessRole::Link: return {88, "link"};
        case AccessRole::CheckBox: return {7, "check box"};
        case AccessRole::RadioButton: return {44, "radio button"};
        case AccessRole::ComboBox: return {11, "combo box"};
        case AccessRole::Menu: return {33, "menu"};
        case AccessRole::MenuItem: return {35, "menu item"};
        case AccessRole::List: return {31, "list"};
        case AccessRole::ListItem: return {32, "list item"};
        case AccessRole::Table: return {55, "table"};
        case AccessRole::Row: return {90, "table row"};
        case AccessRole::ColumnHeader: return {57, "table column header"};
        case AccessRole::Entry: return {79, "entry"};
        case AccessRole::ProgressBar: return {42, "progress bar"};
        case AccessRole::Dialog: return {16, "dialog"};
        case AccessRole::Notification: return {101, "notification"};
    }
    return {0, "invalid"};
}

// The set is 64 bits in two words, low word first: Checkable, 41, is bit 9 of word 1. There is no
// range check, so a State must stay below 64.
void add(StateSet& set, State state) {
    const auto n = static_cast<std::uint32_t>(state);
    set[n / 32] |= 1u << (n % 32);
}

bool has(const StateSet& set, State state) {
    const auto n = static_cast<std::uint32_t>(state);
    return (set[n / 32] & (1u << (n % 32))) != 0;
}

StateSet states_of(const AccessibleNode& node) {
    StateSet set{};
    // Every node was drawn in the frame it came from.
    add(set, State::Showing);
    add(set, State::Visible);
    // The launcher keeps the opposite bit, so one kDisabled takes away two states; state_flips
    // inverts it in the same way.
    if (!(node.states & bit::kDisabled)) {
        add(set, State::Enabled);
        add(set, State::Sensitive);
    }
    if (node.states & bit::kFocusable) add(set, State::Focusable);
    if (node.states & bit::kFocused) add(set, State::Focused);
    if (node.states & bit::kChecked) add(set, State::Checked);
    if (node.states & bit::kExpanded) {
        add(set, State::Expanded);
        add(set, State::Expandable);
    }
    // A set bit means Pressed on a button and Selected elsewhere. state_flips asks the same
    // helper, so the event names the state that a client reads here.
    if (node.states & bit::kSelected) add(set, selected_state(node.role));
    if (node.states & bit::kModal) add(set, State::Modal);
    // These follow from the role alone and cannot flip while the role stays, which is why
    // state_flips does not tell them. A combo box is expandable even while closed.
    switch (node.role) {
        case AccessRole::CheckBox:
        case AccessRole::RadioButton: add(set, State::Checkable); break;
        case AccessRole::ComboBox: add(set, State::Expandable); break;
        case AccessRole::ListItem:
        case AccessRole::Row:
        case AccessRole::MenuItem: add(set, State::Selectable); break;
        case AccessRole::Entry:
            add(set, State::Editable);
            add(set, State::SingleLine);
            break;
        default: break;
    }
    return set;
}

StateSet window_states(bool active) {
    StateSet set{};
    for (State s : {State::Enabled, State::Sensitive, State::Showing, State::Visible}) add(set, s);
    if (active) add(set, State::Active);
    return set;
}

// `flipped` picks the bits to tell and `now` gives their new values. When kDisabled has just been
// set, its bit in `now` is true and the inversion makes it false, so "enabled" and "sensitive" are
// both sent as off. kFocused is left out because events_between sends focus itself, in its own
// order.
std::vector<StateFlip> state_flips(AccessRole role, std::uint32_t flipped, std::uint32_t now) {
    std::vector<StateFlip> out;
    const auto flip = [&](std::uint32_t b, State state, bool inverted = false) {
        if (flipped & b) out.push_back({state_name(state), ((now & b) != 0) != inverted});
    };
    flip(bit::kDisabled, State::Enabled, true);
    flip(bit::kDisabled, State::Sensitive, true);
    flip(bit::kChecked, State::Checked);
    flip(bit::kExpanded, State::Expanded);
    flip(bit::kSelected, selected_state(role));
    flip(bit::kModal, State::Modal);
    flip(bit::kFocusable, State::Focusable);
    return out;
}

// A role gets at most one extra interface; those that fall to the default answer only Accessible
// and Component.
std::uint32_t interfaces_of(AccessRole role) {
    switch (role) {
        case AccessRole::Button:
        case AccessRole::Link:
        case AccessRole::CheckBox:
        case AccessRole::RadioButton:
        case AccessRole::ComboBox:
        case AccessRole::MenuItem:
        case AccessRole::ColumnHeader: return kWithAction;
        case AccessRole::Entry: return kWithText;
        case AccessRole::ProgressBar: return kWithValue;
        case AccessRole::Table: return kWithTable;
        default: return 0;
    }
}

std::vector<std::string_view> interface_names(std::uint32_t interfaces) {
    std::vector<std::string_view> out{"org.a11y.atspi.Accessible", "org.a11y.atspi.Component"};
    if (interfaces & kWithAction) out.emplace_back("org.a11y.atspi.Action");
    if (interfaces & kWithText) out.emplace_back("org.a11y.atspi.Text");
    if (interfaces & kWithValue) out.emplace_back("org.a11y.atspi.Value");
    if (interfaces & kWithTable) out.emplace_back("org.a11y.atspi.Table");
    return out;
}

std::string_view sort_of(std::uint32_t states) {
    // Ascending wins should both bits be set.
    if (states & bit::kSortedUp) return "ascending";
    if (states & bit::kSortedDown) return "descending";
    return {};
}

int character_count(std::string_view text) {
    return static_cast<int>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The end is settled first because the start is clamped against it, and std::clamp needs a lower
// bound no greater than the upper. For "aéb" from 1 to -1, the end becomes 3, the bytes run from 1
// to 4, and the result is "éb". A start at or past the end gives an empty string.
std::string characters(std::string_view text, int start, int end) {
    const int count = character_count(text);
    if (end < 0 || end > count) end = count;
    start = std::clamp(start, 0, end);
    const std::size_t from = byte_of(text, start);
    return std::string(text.substr(from, byte_of(text, end) - from));
}

std::uint32_t character_at(std::string_view text, int offset) {
    if (offset < 0) return 0;
    const std::size_t at = byte_of(text, offset);
    if (at >= text.size()) return 0;
    // Reads 0 past the end, so a character cut off at the end of the text does not lead outside
    // the view.
    const auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    const unsigned lead = byte(at);
    // The lead byte tells how many bytes follow, and the mask keeps its payload bits. For "€", E2
    // 82 AC, two follow: E2 & 0x0F is 2, then 2 * 64 + 2 is 130, and 130 * 64 + 44 is 8364, which
    // is U+20AC.
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    std::uint32_t code = extra == 0 ? lead : lead & (0x3Fu >> extra);
    for (int i = 1; i <= extra; ++i) code = (code << 6) | (byte(at + i) & 0x3Fu);
    return code;
}

Tree index_tree(AccessibleTree tree) {
    Tree out{.tree = std::move(tree)};
    out.position.reserve(out.tree.nodes.size());
    out.index.reserve(out.tree.nodes.size());
    // The window has no node of its own, so its list is made here; without it, nodes with parent 0
    // would find no parent and be dropped.
    out.children[0];
    for (std::size_t i = 0; i < out.tree.nodes.size(); ++i) {
        const AccessibleNode& node = out.tree.nodes[i];
        // Ids are unique and parents come first; a node that breaks that is left out.
        if (node.id == 0 || !out.position.emplace(node.id, i).second) continue;
        // A parent counts only if it was kept earlier in the list, so leaving out a node leaves
        // out its descendants too. The position is taken back so that find does not return a node
        // that has no place in the tree.
        const auto parent = out.children.find(node.parent);
        if (parent == out.children.end()) {
            out.position.erase(node.id);
            continue;
        }
        // The index is the number of siblings kept so far, so it must be read before the push.
        out.index[node.id] = static_cast<int>(parent->second.size());
        parent->second.push_back(node.id);
        // Even a leaf gets a list, as its entry is what lets later nodes name it as their parent.
        // This insertion can rehash the map and invalidate `parent`, so it has to come after the
        // last use of that iterator.
        out.children[node.id];
    }
    return out;
}

const AccessibleNode* find(const Tree& tree, std::uint32_t id) {
    // Gives null for an unknown id and for 0, the window, which index_tree does not store. The
    // pointer leads into the tree's own nodes and must not outlive them.
    const auto it = tree.position.find(id);
    return it == tree.position.end() ? nullptr : &tree.tree.nodes[it->second];
}

const std::vector<std::uint32_t>& children_of(const Tree& tree, std::uint32_t id) {
    // A shared empty list allows a reference to be returned for an unknown id without adding an
    // entry to the const tree.
    static const std::vector<std::uint32_t> kNone;
    const auto it = tree.children.find(id);
    return it == tree.children.end() ? kNone : it->second;
}

}  // namespace ov::platform::atspi

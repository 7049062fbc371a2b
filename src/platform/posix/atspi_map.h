#pragma once
// The window's tree in AT-SPI2's terms: role numbers and names, state words, which
// interfaces a node answers, and the tree indexed for the bus thread's answers.
// Numbers are at-spi2-core's (AtspiRole, AtspiStateType); nothing here touches the bus.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/access_bridge.h"

namespace ov::platform::atspi {

inline constexpr std::uint32_t kRoleApplication = 75;
inline constexpr std::uint32_t kRoleFrame = 23;

struct Role {
    std::uint32_t number = 0;
    std::string_view name{};
};
Role role_of(AccessRole role);

// AtspiStateType's positions, those the launcher's controls can have.
enum class State : std::uint32_t {
    Active = 1,
    Checkable = 41,
    Checked = 4,
    Editable = 7,
    Enabled = 8,
    Expandable = 9,
    Expanded = 10,
    Focusable = 11,
    Focused = 12,
    Modal = 16,
    Pressed = 20,
    Selectable = 22,
    Selected = 23,
    Sensitive = 24,
    Showing = 25,
    SingleLine = 26,
    Visible = 30,
    ReadOnly = 43,
};
using StateSet = std::array<std::uint32_t, 2>;
void add(StateSet& set, State state);
bool has(const StateSet& set, State state);

StateSet states_of(const AccessibleNode& node);
StateSet window_states(bool active);

// A state that flipped between two frames: its name in a StateChanged event and its new value.
struct StateFlip {
    std::string_view name;
    bool on = false;
};
// The AT-SPI states behind the launcher's bits in `flipped` (focus is told apart).
std::vector<StateFlip> state_flips(AccessRole role, std::uint32_t flipped, std::uint32_t now);

// The interfaces beyond Accessible and Component that a node answers.
enum Interface : std::uint32_t {
    kWithAction = 1u << 0,
    kWithText = 1u << 1,
    kWithValue = 1u << 2,
    kWithTable = 1u << 3,
};
std::uint32_t interfaces_of(AccessRole role);
// Their D-Bus names, Accessible and Component first.
std::vector<std::string_view> interface_names(std::uint32_t interfaces);

// The sort order a column header shows, as its "sort" attribute; empty for none.
std::string_view sort_of(std::uint32_t states);

// Text offsets count characters; the launcher's texts are UTF-8.
int character_count(std::string_view text);
// The characters from `start` up to `end` (-1: the end), clamped to the text.
std::string characters(std::string_view text, int start, int end);
// The code point at `offset`, 0 past the end.
std::uint32_t character_at(std::string_view text, int offset);

// One published tree, indexed: the window is object 0.
struct Tree {
    AccessibleTree tree{};
    std::unordered_map<std::uint32_t, std::size_t> position{};                 // id -> index in tree.nodes
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> children{};  // parent id -> ids, in order
    std::unordered_map<std::uint32_t, int> index{};                            // id -> index in its parent
};
Tree index_tree(AccessibleTree tree);
const AccessibleNode* find(const Tree& tree, std::uint32_t id);
const std::vector<std::uint32_t>& children_of(const Tree& tree, std::uint32_t id);

}  // namespace ov::platform::atspi

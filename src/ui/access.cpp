/*
 * Gathers a frame's controls into a flat list of nodes and publishes it whole. Between
 * begin_access_frame() and end_access_frame() the views append to `building`; the end adds the
 * focus flags and swaps the list into `tree`, which access_tree() and screen_tree() read. The
 * lists and the stack of open groups live in the current ui::Context, so one must be attached. A
 * screen reader's requests go the other way, into the focus code.
 */
#include "ui/access.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/context.h"
#include "ui/focus.h"

namespace ov::ui {
namespace {

AccessState& state_of() { return context().access; }

}  // namespace

void want_access(bool wanted) {
    AccessState& s = state_of();
    s.wanted = wanted;
    // Once access is off, end_access_frame() no longer replaces the tree, so a stale one would
    // stay readable.
    if (!wanted) s.tree.clear();
}

bool access_wanted() { return state_of().wanted; }

void begin_access_frame() {
    AccessState& s = state_of();
    s.building.clear();
    s.open_groups.clear();
}

void end_access_frame() {
    AccessState& s = state_of();
    if (!s.wanted) return;
    // Focusable and focused, as the ring has them once the frame is done.
    const FocusState& focus = context().focus;
    for (AccessNode& node : s.building) {
        const bool stop =
            std::any_of(focus.stops.begin(), focus.stops.end(), [&](const Stop& st) { return st.id == node.id; });
        if (stop) node.states |= state::kFocusable;
        if (stop && node.id == focus.focused) node.states |= state::kFocused;
    }
    s.tree.swap(s.building);
}

void expose(AccessNode node) {
    AccessState& s = state_of();
    if (!s.wanted) return;
    // Overwrites any parent the caller set.
    node.parent = s.open_groups.empty() ? 0 : s.open_groups.back();
    s.building.push_back(std::move(node));
}

void expose_last_item(Role role, std::string_view name, std::uint32_t states) {
    if (!access_wanted()) return;
    const ImGuiLastItemData& item = GImGui->LastItemData;
    if (item.InFlags & ImGuiItemFlags_Disabled) states |= state::kDisabled;
    expose({.id = item.ID,
            .role = role,
            .name = std::string(name),
            .bounds = {item.Rect.Min.x, item.Rect.Min.y, item.Rect.Max.x, item.Rect.Max.y},
            .states = states});
}

// Needs a node exposed this frame; the reference lasts until the next expose(), which may move the
// vector's contents.
AccessNode& access_last() { return state_of().building.back(); }

void begin_group(AccessNode node) {
    AccessState& s = state_of();
    if (!s.wanted) return;
    const ImGuiID id = node.id;
    // Exposed before its id is pushed, so the group's parent is the enclosing group and not
    // itself.
    expose(std::move(node));
    s.open_groups.push_back(id);
}

void end_group() {
    AccessState& s = state_of();
    if (!s.wanted || s.open_groups.empty()) return;
    s.open_groups.pop_back();
}

const std::vector<AccessNode>& access_tree() { return state_of().tree; }

platform::AccessibleTree screen_tree(std::string window_name, platform::ScreenRect window, float scale, bool active) {
    platform::AccessibleTree out{.window_name = std::move(window_name), .window = window, .window_active = active};
    const std::vector<AccessNode>& tree = state_of().tree;
    out.nodes.reserve(tree.size());
    // Edges are rounded, not widths, so neighbours meet: at scale 1.5 and origin 0, a box from 1
    // to 2 covers pixels 2 to 3, and the next one starts at 3.
    const auto px = [&](float points, int origin) { return origin + int(std::lround(points * scale)); };
    for (const AccessNode& node : tree) {
        const int left = px(node.bounds.left, window.x), top = px(node.bounds.top, window.y);
        out.nodes.push_back(
            {.id = node.id,
             .parent = node.parent,
             .role = node.role,
             .name = node.name,
             .description = node.description,
             .text = node.text,
             .bounds = {left, top, px(node.bounds.right, window.x) - left, px(node.bounds.bottom, window.y) - top},
             .states = node.states,
             .value = node.value});
    }
    return out;
}

void take_access_request(const platform::AccessRequest& request) {
    switch (request.kind) {
        // A press waits in a queue for begin_focus_frame(); focus moves at once.
        case platform::AccessRequest::Kind::Press: press_next_frame(request.id); break;
        case platform::AccessRequest::Kind::Focus: set_focus(request.id, true); break;
    }
}

}  // namespace ov::ui

/*
 * Compares two frames' trees by node id and sorts what differs into the lists of an AccessChanges.
 * Nodes of the earlier tree go into a map, and each later node takes its match out, so what stays
 * there has vanished. Nothing outlives the call but the returned ids.
 */
#include <algorithm>
#include <unordered_map>

#include "platform/access_bridge.h"

namespace ov::platform {
namespace {

std::uint32_t focused_in(const AccessibleTree& tree) {
    const auto it = std::find_if(tree.nodes.begin(), tree.nodes.end(),
                                 [](const AccessibleNode& n) { return (n.states & access_state::kFocused) != 0; });
    return it == tree.nodes.end() ? 0 : it->id;
}

}  // namespace

AccessChanges access_changes(const AccessibleTree& before, const AccessibleTree& after) {
    AccessChanges out;
    std::unordered_map<std::uint32_t, const AccessibleNode*> old;
    old.reserve(before.nodes.size());
    for (const AccessibleNode& node : before.nodes) old.emplace(node.id, &node);
    for (const AccessibleNode& node : after.nodes) {
        const auto it = old.find(node.id);
        if (it == old.end()) {
            out.added.push_back(node.id);
            if (node.role == AccessRole::Notification) out.announced.push_back(node.id);
            continue;
        }
        // Refers to the node in `before`, not to the map's entry, so it stays valid after the
        // erase.
        const AccessibleNode& was = *it->second;
        old.erase(it);
        // A node that moved to another parent is gone from one and new in the other.
        if (was.parent != node.parent) {
            out.removed.push_back(node.id);
            out.added.push_back(node.id);
            continue;
        }
        if (was.name != node.name || was.description != node.description) out.renamed.push_back(node.id);
        if (was.text != node.text) out.texts.push_back(node.id);
        if (was.value != node.value) out.values.push_back(node.id);
        // Focus moves are reported through `focus` alone. States going from 2 (checked) to 128
        // (focused) differ in 130; without the focus bit, 2 is reported.
        if (const std::uint32_t flipped = (was.states ^ node.states) & ~access_state::kFocused; flipped != 0)
            out.states.emplace_back(node.id, flipped);
    }
    for (const AccessibleNode& node : before.nodes)
        if (old.contains(node.id)) out.removed.push_back(node.id);
    out.children = !out.added.empty() || !out.removed.empty();
    const std::uint32_t focus = focused_in(after);
    const bool active_changed = before.window_active != after.window_active;
    // A window that becomes active reports its focus again, even when the same node holds it.
    if (focus != focused_in(before) || (active_changed && after.window_active)) out.focus = focus;
    return out;
}

}  // namespace ov::platform

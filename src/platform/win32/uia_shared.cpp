// The published tree as the providers walk it.
#include "platform/win32/uia_shared.h"

#include <algorithm>

namespace ov::platform::win32::uia {

const AccessibleNode* Snapshot::find(std::uint32_t id) const {
    const auto it = at.find(id);
    return it == at.end() ? nullptr : &tree.nodes[it->second];
}

const std::vector<std::uint32_t>& Snapshot::children_of(std::uint32_t id) const {
    static const std::vector<std::uint32_t> kNone;
    const auto it = children.find(id);
    return it == children.end() ? kNone : it->second;
}

std::uint32_t Snapshot::parent_of(const AccessibleNode& node) const {
    // Parents come before their children: anything else would make a cycle to walk.
    const auto parent = at.find(node.parent), self = at.find(node.id);
    return parent != at.end() && self != at.end() && parent->second < self->second ? node.parent : 0;
}

std::uint32_t Snapshot::sibling(const AccessibleNode& node, int step) const {
    const std::vector<std::uint32_t>& row = children_of(parent_of(node));
    const auto it = std::find(row.begin(), row.end(), node.id);
    if (it == row.end()) return 0;
    const auto index = (it - row.begin()) + step;
    return index >= 0 && index < std::ssize(row) ? row[std::size_t(index)] : 0;
}

Snapshot make_snapshot(AccessibleTree tree) {
    Snapshot out{.tree = std::move(tree)};
    out.at.reserve(out.tree.nodes.size());
    // A repeated id keeps its first node: the others cannot be told apart by a client.
    for (std::size_t i = 0; i < out.tree.nodes.size(); ++i)
        if (out.tree.nodes[i].id != 0) out.at.emplace(out.tree.nodes[i].id, i);
    for (std::size_t i = 0; i < out.tree.nodes.size(); ++i) {
        const AccessibleNode& node = out.tree.nodes[i];
        if (node.id == 0 || out.at[node.id] != i) continue;
        out.children[out.parent_of(node)].push_back(node.id);
    }
    return out;
}

void Shared::request(AccessRequest request) {
    // Woken under the lock: once the bridge has gone, nothing wakes its window.
    std::lock_guard lock(mutex);
    if (!alive) return;
    requests.push_back(request);
    if (wake) wake();
}

}  // namespace ov::platform::win32::uia

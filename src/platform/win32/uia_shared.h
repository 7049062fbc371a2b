#pragma once
// What the UI Automation providers share with the bridge: the last tree the window
// published, read under a lock from whichever thread the screen reader calls on, and
// the queue of what it asked the window to do.

#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/access_bridge.h"
#include "platform/win32/uia_api.h"

namespace ov::platform::win32::uia {

// One published tree with its nodes found by id and their children in order.
struct Snapshot {
    AccessibleTree tree{};
    std::unordered_map<std::uint32_t, std::size_t> at{};                       // id -> index in tree.nodes
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> children{};  // 0: the window's

    const AccessibleNode* find(std::uint32_t id) const;
    const std::vector<std::uint32_t>& children_of(std::uint32_t id) const;
    // The node's parent as far as the tree knows it: 0 for the window, also when the
    // node names a parent the tree lacks.
    std::uint32_t parent_of(const AccessibleNode& node) const;
    // The node's nearest sibling `step` away (1: next, -1: previous); 0 if none.
    std::uint32_t sibling(const AccessibleNode& node, int step) const;
};
Snapshot make_snapshot(AccessibleTree tree);

struct Shared {
    HWND window = nullptr;
    std::function<void()> wake{};
    Api api{};

    std::mutex mutex{};
    // Under the mutex. `alive` turns false for good when the bridge goes: every
    // provider a client still holds then answers that its element is gone.
    bool alive = true;
    Snapshot snapshot{};
    std::vector<AccessRequest> requests{};
    IRawElementProviderFragmentRoot* root = nullptr;  // the bridge's; not owned here

    // Queues a request for the window's next frame and wakes it.
    void request(AccessRequest request);
};

}  // namespace ov::platform::win32::uia

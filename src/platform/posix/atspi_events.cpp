/*
 * Turns two indexed trees into the signals that carry a client from the first to the second.
 * events_between gets the changed ids from access_changes and looks them up in both trees, since
 * removals take their indexes from the old tree and additions from the new. The structure is told
 * first, then names, roles, states, values and texts, then the window's activity, the focus and
 * announcements. The small builders above it fill in one Event each, and reordered finds the
 * parents whose children must be told again. Nothing is kept between calls.
 */
#include "platform/posix/atspi_events.h"

#include <algorithm>
#include <unordered_set>

namespace ov::platform::atspi {
namespace {

// The index must come from the tree the event speaks of: the old one for "remove", the new one for
// "add".
Event children_changed(std::uint32_t parent, std::string detail, int index, std::uint32_t child) {
    return {.object = parent,
            .member = "ChildrenChanged",
            .detail = std::move(detail),
            .detail1 = index,
            .data = Event::Data::Child,
            .child = child};
}

Event state_changed(std::uint32_t object, std::string_view state, bool on) {
    return {.object = object, .member = "StateChanged", .detail = std::string(state), .detail1 = on ? 1 : 0};
}

Event text_property(std::uint32_t object, std::string property, std::string value) {
    return {.object = object,
            .member = "PropertyChange",
            .detail = std::move(property),
            .data = Event::Data::Text,
            .text = std::move(value)};
}

// Parents whose children kept in both trees are in another order (a table sorted anew).
// A client's copy has no way to move a child, so all their children are told again.
std::unordered_set<std::uint32_t> reordered(const Tree& before, const Tree& after) {
    // Each list is cut down to the ids that have this parent in both trees, so a plain insertion
    // or removal does not count as a new order. Children 1, 2, 3 becoming 3, 1, 4 compare as 3, 1
    // against 1, 3, so the parent is reordered; becoming 1, 4, 3 they compare as 1, 3 on both
    // sides, and it is not.
    std::unordered_set<std::uint32_t> out;
    // The ids that have the same parent in the other tree.
    const auto kept = [](const Tree& in, const std::vector<std::uint32_t>& ids, std::uint32_t parent) {
        std::vector<std::uint32_t> list;
        for (const std::uint32_t id : ids)
            if (const AccessibleNode* there = find(in, id); there && there->parent == parent) list.push_back(id);
        return list;
    };
    for (const auto& [parent, now] : after.children) {
        const auto was = before.children.find(parent);
        if (was != before.children.end() && kept(before, now, parent) != kept(after, was->second, parent))
            out.insert(parent);
    }
    return out;
}

// Gives 0 when no node holds the focus, so a caller must test for 0 before telling a control that
// it lost it.
std::uint32_t focused_in(const Tree& tree) {
    for (const AccessibleNode& node : tree.tree.nodes)
        if (node.states & access_state::kFocused) return node.id;
    return 0;
}

}  // namespace

// A value of 0.25 gives 25; a negative one gives 0 and one above 1 gives 100, so the result stays
// in the range a client is told.
double percent(const AccessibleNode& node) { return node.value < 0 ? 0.0 : std::min(node.value, 1.0f) * 100.0; }

std::vector<Event> events_between(const Tree& before, const Tree& after) {
    const AccessChanges changes = access_changes(before.tree, after.tree);
    std::vector<Event> out;

    // Only the top of a subtree that came or went: a client asks for the rest.
    const std::unordered_set<std::uint32_t> removed(changes.removed.begin(), changes.removed.end());
    const std::unordered_set<std::uint32_t> added(changes.added.begin(), changes.added.end());
    // Under a reordered parent all old children go and all new ones come, even those that stayed.
    // With 1, 2, 3 becoming 3, 1, 4 the events are remove 3 at 2, 2 at 1, 1 at 0, then add 3 at 0,
    // 1 at 1, 4 at 2.
    const std::unordered_set<std::uint32_t> moved = reordered(before, after);
    // Last first, so each index is right when its event is read.
    for (auto it = before.tree.nodes.rbegin(); it != before.tree.nodes.rend(); ++it)
        if (((removed.contains(it->id) && !removed.contains(it->parent)) || moved.contains(it->parent)) &&
            before.index.contains(it->id))
            out.push_back(children_changed(it->parent, "remove", before.index.at(it->id), it->id));
    // An id can be listed as removed and still be found in the new tree; the client must not drop
    // that one.
    for (const std::uint32_t id : changes.removed)
        if (!find(after, id)) out.push_back({.object = id, .interface = kCacheEvents, .member = "RemoveAccessible"});
    // Walked forwards, so the siblings before a child are already in the client's copy when its
    // index is read. Nodes that index_tree left out have no index, and the test for one keeps at()
    // from throwing.
    for (const AccessibleNode& node : after.tree.nodes)
        if (((added.contains(node.id) && !added.contains(node.parent)) || moved.contains(node.parent)) &&
            after.index.contains(node.id))
            out.push_back(children_changed(node.parent, "add", after.index.at(node.id), node.id));

    for (const std::uint32_t id : changes.renamed) {
        const AccessibleNode* was = find(before, id);
        const AccessibleNode* now = find(after, id);
        if (!was || !now) continue;
        // One listed id can stand for a new name, a new description or both, so each is compared
        // and only what differs is sent.
        if (was->name != now->name) out.push_back(text_property(id, "accessible-name", now->name));
        if (was->description != now->description)
            out.push_back(text_property(id, "accessible-description", now->description));
    }
    // A list that becomes a table keeps its id.
    for (const AccessibleNode& node : after.tree.nodes)
        if (const AccessibleNode* was = find(before, node.id); was && was->role != node.role)
            out.push_back({.object = node.id,
                           .member = "PropertyChange",
                           .detail = "accessible-role",
                           .data = Event::Data::Role,
                           .child = role_of(node.role).number});
    for (const auto& [id, flipped] : changes.states) {
        const AccessibleNode* now = find(after, id);
        if (!now) continue;
        // Names and values follow the new role and the new states, which is what a client finds if
        // it asks after the event.
        for (const StateFlip& flip : state_flips(now->role, flipped, now->states))
            out.push_back(state_changed(id, flip.name, flip.on));
        // The sort order is an attribute and not a state, so state_flips has no name for these
        // bits.
        if (flipped & (access_state::kSortedUp | access_state::kSortedDown))
            out.push_back({.object = id, .member = "AttributesChanged"});
    }
    for (const std::uint32_t id : changes.values)
        if (const AccessibleNode* now = find(after, id))
            out.push_back({.object = id,
                           .member = "PropertyChange",
                           .detail = "accessible-value",
                           .data = Event::Data::Number,
                           .number = percent(*now)});
    // A change is told as the whole old text deleted and the whole new one inserted, both from
    // offset 0, which detail1 keeps by default. "abc" becoming "abcd" sends a delete of 3
    // characters and an insert of 4. Lengths are in characters, not bytes, and an empty side sends
    // nothing.
    for (const std::uint32_t id : changes.texts) {
        const AccessibleNode* was = find(before, id);
        const AccessibleNode* now = find(after, id);
        if (!was || !now) continue;
        if (!was->text.empty())
            out.push_back({.object = id,
                           .member = "TextChanged",
                           .detail = "delete",
                           .detail2 = character_count(was->text),
                           .data = Event::Data::Text,
                           .text = was->text});
        if (!now->text.empty())
            out.push_back({.object = id,
                           .member = "TextChanged",
                           .detail = "insert",
                           .detail2 = character_count(now->text),
                           .data = Event::Data::Text,
                           .text = now->text});
    }

    if (before.tree.window_active != after.tree.window_active) {
        const bool active = after.tree.window_active;
        out.push_back(state_changed(0, "active", active));
        out.push_back({.interface = kWindowEvents,
                       .member = active ? "Activate" : "Deactivate",
                       .data = Event::Data::Text,
                       .text = after.tree.window_name});
    }
    // The loss is told before the gain, so two controls are not focused at once in a client's
    // copy. A control that is gone from the new tree gets no loss event, as its removal was
    // already told. A new focus of 0 means that no control has it, and then only the loss is sent.
    if (changes.focus) {
        const std::uint32_t was = focused_in(before);
        if (was != 0 && was != *changes.focus && find(after, was)) out.push_back(state_changed(was, "focused", false));
        if (*changes.focus != 0) out.push_back(state_changed(*changes.focus, "focused", true));
    }
    // A toast is read once, politely (ATSPI_LIVE_POLITE).
    for (const std::uint32_t id : changes.announced)
        if (const AccessibleNode* now = find(after, id))
            out.push_back(
                {.object = id, .member = "Announcement", .detail1 = 1, .data = Event::Data::Text, .text = now->name});
    return out;
}

}  // namespace ov::platform::atspi

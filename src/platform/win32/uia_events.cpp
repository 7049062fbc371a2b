// The events for what changed between two published trees: the structure, names,
// states, values, the keyboard's element and toasts to read out.
#include "platform/win32/uia_events.h"

#include <algorithm>
#include <map>

#include "platform/win32/uia_node.h"
#include "platform/win32/uia_values.h"

namespace ov::platform::win32::uia {
namespace {

// One element for the events about one node, released with the object.
class Element {
public:
    Element(const std::shared_ptr<Shared>& shared, std::uint32_t id) : p_(element(shared, id)) {}
    ~Element() {
        if (p_) p_->Release();
    }
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;
    IRawElementProviderSimple* get() const { return p_; }

private:
    IRawElementProviderSimple* p_;
};

class Raiser {
public:
    explicit Raiser(const std::shared_ptr<Shared>& shared) : shared_(shared), api_(shared->api) {}

    void event(std::uint32_t id, EVENTID event) const {
        const Element element(shared_, id);
        if (api_.raise_automation_event && element.get()) api_.raise_automation_event(element.get(), event);
    }

    // Takes over the two values.
    void property(std::uint32_t id, PROPERTYID property, VARIANT before, VARIANT after) const {
        const Element element(shared_, id);
        if (api_.raise_property_changed_event && element.get())
            api_.raise_property_changed_event(element.get(), property, before, after);
        VariantClear(&before);
        VariantClear(&after);
    }

    // `changed` is the element the runtime id names: the child added or removed, or for
    // a whole new set of children the parent (none for the window, whose id is its own).
    void structure(std::uint32_t on, StructureChange change, std::uint32_t changed) const {
        const Element element(shared_, on);
        if (!api_.raise_structure_changed_event || !element.get()) return;
        int id[] = {kAppendRuntimeId, static_cast<int>(changed)};
        api_.raise_structure_changed_event(element.get(), change, changed == 0 ? nullptr : id, changed == 0 ? 0 : 2);
    }

    // Read once, now, over whatever was being read: a toast says what just happened.
    void announce(std::uint32_t id, const AccessibleNode& node) const {
        const Element element(shared_, id);
        if (!element.get()) return;
        if (!api_.raise_notification_event) {
            // Before Windows 10 1709 (and under Wine): the toast is an assertive live region.
            if (api_.raise_automation_event) api_.raise_automation_event(element.get(), kLiveRegionChanged);
            return;
        }
        const std::string text = node.description.empty() ? node.name : node.name + ", " + node.description;
        BSTR display = bstr(text);
        BSTR activity = SysAllocString(L"SuiteOV.Notification");
        if (display && activity)
            api_.raise_notification_event(element.get(), kNotificationOther, kNotificationImportantMostRecent, display,
                                          activity);
        SysFreeString(display);
        SysFreeString(activity);
    }

private:
    const std::shared_ptr<Shared>& shared_;
    const Api& api_;
};

bool has(const AccessibleNode& node, std::uint32_t state) { return (node.states & state) != 0; }

// Children added and removed, told once for each parent: a single child by its own
// event, more at once as the parent's children made anew. A node whose parent came or
// went with it is part of that parent's change.
void raise_structure(const Raiser& raise, const Snapshot& before, const Snapshot& after, const AccessChanges& changes) {
    struct Moves {
        std::vector<std::uint32_t> added, removed;
    };
    std::map<std::uint32_t, Moves> by_parent;
    const auto in = [](const std::vector<std::uint32_t>& ids, std::uint32_t id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    for (const std::uint32_t id : changes.added)
        if (const AccessibleNode* node = after.find(id)) {
            const std::uint32_t parent = after.parent_of(*node);
            if (!in(changes.added, parent)) by_parent[parent].added.push_back(id);
        }
    for (const std::uint32_t id : changes.removed)
        if (const AccessibleNode* node = before.find(id)) {
            const std::uint32_t parent = before.parent_of(*node);
            // A parent gone from the later tree has no element left to tell it on.
            if (!in(changes.removed, parent) && (parent == 0 || after.find(parent)))
                by_parent[parent].removed.push_back(id);
        }
    for (const auto& [parent, moves] : by_parent) {
        if (moves.added.size() == 1 && moves.removed.empty())
            raise.structure(moves.added.front(), StructureChange::ChildAdded, moves.added.front());
        else if (moves.removed.size() == 1 && moves.added.empty())
            raise.structure(parent, StructureChange::ChildRemoved, moves.removed.front());
        else
            raise.structure(parent, StructureChange::ChildrenInvalidated, parent);
    }
}

void raise_states(const Raiser& raise, const Snapshot& after, std::uint32_t id, std::uint32_t flipped) {
    const AccessibleNode* node = after.find(id);
    if (!node) return;
    const auto flip = [&](std::uint32_t state) { return (flipped & state) != 0; };
    if (flip(access_state::kDisabled))
        raise.property(id, UIA_IsEnabledPropertyId, bool_variant(has(*node, access_state::kDisabled)),
                       bool_variant(!has(*node, access_state::kDisabled)));
    if (flip(access_state::kFocusable))
        raise.property(id, UIA_IsKeyboardFocusablePropertyId, bool_variant(!has(*node, access_state::kFocusable)),
                       bool_variant(has(*node, access_state::kFocusable)));
    if (flip(access_state::kChecked) && has_pattern(after, *node, UIA_TogglePatternId)) {
        const int on = int(ToggleState::On), off = int(ToggleState::Off);
        const bool checked = has(*node, access_state::kChecked);
        raise.property(id, UIA_ToggleToggleStatePropertyId, int_variant(checked ? off : on),
                       int_variant(checked ? on : off));
    }
    if (flip(access_state::kExpanded) && has_pattern(after, *node, UIA_ExpandCollapsePatternId)) {
        const int open = int(ExpandCollapseState::Expanded), closed = int(ExpandCollapseState::Collapsed);
        const bool expanded = has(*node, access_state::kExpanded);
        raise.property(id, UIA_ExpandCollapseExpandCollapseStatePropertyId, int_variant(expanded ? closed : open),
                       int_variant(expanded ? open : closed));
    }
    if (flip(access_state::kSelected) && has_pattern(after, *node, UIA_SelectionItemPatternId)) {
        const bool selected = has(*node, access_state::kSelected);
        raise.property(id, UIA_SelectionItemIsSelectedPropertyId, bool_variant(!selected), bool_variant(selected));
        if (selected) raise.event(id, kElementSelected);
    }
    if (flip(access_state::kModal) && has_pattern(after, *node, UIA_WindowPatternId))
        raise.property(id, UIA_WindowIsModalPropertyId, bool_variant(!has(*node, access_state::kModal)),
                       bool_variant(has(*node, access_state::kModal)));
}

}  // namespace

void raise_events(const std::shared_ptr<Shared>& shared, const Snapshot& before, const Snapshot& after) {
    const AccessChanges changes = access_changes(before.tree, after.tree);
    const Raiser raise(shared);
    if (changes.children) raise_structure(raise, before, after, changes);
    for (const std::uint32_t id : changes.added)
        if (const AccessibleNode* node = after.find(id); node && node->role == AccessRole::Dialog)
            raise.event(id, kWindowOpened);

    for (const std::uint32_t id : changes.renamed) {
        const AccessibleNode *was = before.find(id), *now = after.find(id);
        if (!was || !now) continue;
        if (was->name != now->name)
            raise.property(id, UIA_NamePropertyId, text_variant(was->name), text_variant(now->name));
        if (was->description != now->description)
            raise.property(id, UIA_HelpTextPropertyId, text_variant(was->description), text_variant(now->description));
    }
    for (const std::uint32_t id : changes.texts) {
        const AccessibleNode *was = before.find(id), *now = after.find(id);
        if (was && now && has_pattern(after, *now, UIA_ValuePatternId))
            raise.property(id, UIA_ValueValuePropertyId, text_variant(was->text), text_variant(now->text));
    }
    for (const std::uint32_t id : changes.values) {
        const AccessibleNode *was = before.find(id), *now = after.find(id);
        const auto percent = [](float value) { return double(std::clamp(value, 0.0f, 1.0f)) * 100; };
        if (was && now && has_pattern(after, *now, UIA_RangeValuePatternId))
            raise.property(id, UIA_RangeValueValuePropertyId, double_variant(percent(was->value)),
                           double_variant(percent(now->value)));
    }
    for (const auto& [id, flipped] : changes.states) raise_states(raise, after, id, flipped);

    // The keyboard's element, while the keyboard is the window's; the window itself when
    // a control had it and none has now (the system tells of the window's own focus).
    const bool had_focus = std::any_of(before.tree.nodes.begin(), before.tree.nodes.end(),
                                       [](const AccessibleNode& node) { return has(node, access_state::kFocused); });
    if (changes.focus && after.tree.window_active && (*changes.focus != 0 || had_focus))
        raise.event(*changes.focus, kFocusChanged);

    for (const std::uint32_t id : changes.announced)
        if (const AccessibleNode* node = after.find(id)) raise.announce(id, *node);
}

}  // namespace ov::platform::win32::uia

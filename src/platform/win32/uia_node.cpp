// A node of the window's tree as a UI Automation element: identity, properties and
// its place among the others.
#include "platform/win32/uia_node.h"

#include <new>
#include <string>

#include "platform/win32/uia_values.h"

namespace ov::platform::win32::uia {
namespace {

// Turns a node id into a COM element and answers a client's questions about it from the shared
// snapshot. The free functions create elements, and the provider's methods look the id up again on
// each tree query through with_node, which holds the shared lock while the answer is built.
// Nothing from the tree is kept between calls, so a later publish can change the answers or end
// the element. Code that runs under that lock must use the _locked helper and direct casts instead
// of the functions that lock. Focus changes are checked under the lock and then handed to the
// window as a request.
struct PatternIid {
    PATTERNID pattern;
    GUID iid;
};
// QueryInterface scans this table to find which pattern an interface belongs to, so that the
// node's role can be checked first. An entry added here also needs a case in pattern_interface, or
// the query still ends in E_NOINTERFACE.
constexpr PatternIid kPatternIids[] = {
    {UIA_InvokePatternId, kIidInvoke},
    {UIA_TogglePatternId, kIidToggle},
    {UIA_SelectionItemPatternId, kIidSelectionItem},
    {UIA_ExpandCollapsePatternId, kIidExpandCollapse},
    {UIA_RangeValuePatternId, kIidRangeValue},
    {UIA_ValuePatternId, kIidValue},
    {UIA_GridPatternId, kIidGrid},
    {UIA_GridItemPatternId, kIidGridItem},
    {UIA_TablePatternId, kIidTable},
    {UIA_TableItemPatternId, kIidTableItem},
    {UIA_WindowPatternId, kIidWindow},
};

// The comparisons are strict, so rectangles that only share an edge do not overlap: with a at x 0
// and width 100, and b at x 100, the test 100 < 100 fails.
bool overlaps(const ScreenRect& a, const ScreenRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Runs under the shared lock, since it reads the node and the tree in place. A property that does
// not apply leaves the switch by break and comes back as VT_EMPTY, which tells UI Automation that
// this provider has no value for it.
VARIANT property(const Snapshot& snapshot, const AccessibleNode& node, PROPERTYID property) {
    const bool focused = (node.states & access_state::kFocused) != 0;
    switch (property) {
        case UIA_ControlTypePropertyId: return int_variant(control_type(node.role));
        case UIA_NamePropertyId: return text_variant(node.name);
        case UIA_HelpTextPropertyId:
        case UIA_FullDescriptionPropertyId:
            // An empty description is reported as no value rather than as an empty string.
            if (node.description.empty()) break;
            return text_variant(node.description);
        case UIA_AutomationIdPropertyId: return text_variant(std::to_string(node.id));
        case UIA_IsEnabledPropertyId: return bool_variant((node.states & access_state::kDisabled) == 0);
        case UIA_IsKeyboardFocusablePropertyId: return bool_variant((node.states & access_state::kFocusable) != 0);
        // The ring is the keyboard's only while the window has it.
        case UIA_HasKeyboardFocusPropertyId: return bool_variant(focused && snapshot.tree.window_active);
        // A node counts as offscreen when it has no area or lies wholly outside the window. One
        // that is partly cut off by the window's edge is still on screen.
        case UIA_IsOffscreenPropertyId:
            return bool_variant(node.bounds.width <= 0 || node.bounds.height <= 0 ||
                                !overlaps(node.bounds, snapshot.tree.window));
        case UIA_IsControlElementPropertyId:
        case UIA_IsContentElementPropertyId: return bool_variant(true);
        case UIA_IsPasswordPropertyId: return bool_variant(false);
        case UIA_ProviderDescriptionPropertyId: return text_variant("Suite OV launcher window");
        case UIA_IsDialogPropertyId:
            if (node.role != AccessRole::Dialog) break;
            return bool_variant(true);
        // Where notification events are missing, a toast is read as a live region.
        case UIA_LiveSettingPropertyId:
            if (node.role != AccessRole::Notification) break;
            return int_variant(kLiveAssertive);
        default: break;
    }
    VARIANT none;
    VariantInit(&none);
    return none;
}

}  // namespace

// The caller owns the returned array. Null means that it could not be allocated.
SAFEARRAY* runtime_id(std::uint32_t id) {
    SAFEARRAY* out = SafeArrayCreateVector(VT_I4, 0, 2);
    if (!out) return nullptr;
    // The id's bits as an int: UI Automation compares them, nothing reads them as a number.
    int parts[] = {kAppendRuntimeId, static_cast<int>(id)};
    for (LONG i = 0; i < 2; ++i) SafeArrayPutElement(out, &i, &parts[i]);
    return out;
}

// The caller holds the shared lock and receives one reference: QueryInterface adds it for the
// root, and a new NodeProvider starts with a count of one. The result is null when there is no
// root or the allocation fails. The id itself is not looked up here, so an element can be made for
// a node that is not in the tree; its tree queries then answer kElementGone.
IRawElementProviderFragment* fragment_locked(const std::shared_ptr<Shared>& shared, std::uint32_t id) {
    if (id == 0) {
        IRawElementProviderFragment* root = nullptr;
        if (shared->root) shared->root->QueryInterface(kIidFragment, reinterpret_cast<void**>(&root));
        return root;
    }
    return new (std::nothrow) NodeProvider(shared, id);
}

// Takes the shared lock itself, so code running inside with_node calls fragment_locked instead.
IRawElementProviderFragment* fragment(const std::shared_ptr<Shared>& shared, std::uint32_t id) {
    std::lock_guard lock(shared->mutex);
    return fragment_locked(shared, id);
}

IRawElementProviderSimple* element(const std::shared_ptr<Shared>& shared, std::uint32_t id) {
    IRawElementProviderFragment* found = fragment(shared, id);
    if (!found) return nullptr;
    IRawElementProviderSimple* out = nullptr;
    found->QueryInterface(kIidSimple, reinterpret_cast<void**>(&out));
    // QueryInterface has added its own reference to the same object, so dropping the first one
    // leaves exactly one for the caller.
    found->Release();
    return out;
}

// IUnknown

HRESULT NodeProvider::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    IUnknown* found = nullptr;
    // IUnknown is reached through many bases here, so the cast has to name one. It must stay the
    // same one, because COM compares IUnknown pointers to tell whether two interfaces belong to
    // one object.
    if (IsEqualIID(iid, __uuidof(IUnknown)) || IsEqualIID(iid, kIidSimple))
        found = static_cast<IRawElementProviderSimple*>(this);
    else if (IsEqualIID(iid, kIidFragment))
        found = static_cast<IRawElementProviderFragment*>(this);
    else
        for (const PatternIid& entry : kPatternIids) {
            if (!IsEqualIID(iid, entry.iid)) continue;
            // This check takes the shared lock, unlike the two branches above. Code that already
            // holds the lock therefore asks a node only for its element interfaces. A node that is
            // gone or lacks the pattern ends in E_NOINTERFACE.
            if (with_node(entry.pattern, [](const Snapshot&, const AccessibleNode&) { return S_OK; }) == S_OK)
                found = pattern_interface(entry.pattern);
            break;
        }
    if (!found) return E_NOINTERFACE;
    found->AddRef();
    *out = found;
    return S_OK;
}

ULONG NodeProvider::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }

ULONG NodeProvider::Release() {
    // The count is kept in a local because the object may no longer exist when the value is
    // returned.
    const LONG left = InterlockedDecrement(&refs_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

// Each cast picks a different base subobject with its own method table, so the pointer must come
// from the matching case. No reference is added here; the callers do that.
IUnknown* NodeProvider::pattern_interface(PATTERNID pattern) {
    switch (pattern) {
        case UIA_InvokePatternId: return static_cast<IInvokeProvider*>(this);
        case UIA_TogglePatternId: return static_cast<IToggleProvider*>(this);
        case UIA_SelectionItemPatternId: return static_cast<ISelectionItemProvider*>(this);
        case UIA_ExpandCollapsePatternId: return static_cast<IExpandCollapseProvider*>(this);
        case UIA_RangeValuePatternId: return static_cast<IRangeValueProvider*>(this);
        case UIA_ValuePatternId: return static_cast<IValueProvider*>(this);
        case UIA_GridPatternId: return static_cast<IGridProvider*>(this);
        case UIA_GridItemPatternId: return static_cast<IGridItemProvider*>(this);
        case UIA_TablePatternId: return static_cast<ITableProvider*>(this);
        case UIA_TableItemPatternId: return static_cast<ITableItemProvider*>(this);
        case UIA_WindowPatternId: return static_cast<IWindowProvider*>(this);
        default: return nullptr;
    }
}

// IRawElementProviderSimple

HRESULT NodeProvider::get_ProviderOptions(ProviderOptions* out) {
    // The answer does not depend on the node, so it is given even after the node has left the
    // tree.
    if (!out) return E_POINTER;
    // Free-threaded: every call reads the snapshot under its lock, so none needs to
    // wait for the window's thread.
    *out = ProviderOptions_ServerSideProvider;
    return S_OK;
}

// A living node without the pattern gives S_OK and a null pointer, not an error. The interface
// comes from pattern_interface rather than QueryInterface, which would take the lock again.
HRESULT NodeProvider::GetPatternProvider(PATTERNID pattern, IUnknown** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return with_node(0, [&](const Snapshot& snapshot, const AccessibleNode& node) {
        if (has_pattern(snapshot, node, pattern)) {
            *out = pattern_interface(pattern);
            if (*out) (*out)->AddRef();
        }
        return S_OK;
    });
}

HRESULT NodeProvider::GetPropertyValue(PROPERTYID id, VARIANT* out) {
    if (!out) return E_POINTER;
    // The result is made VT_EMPTY first, so it is a valid variant even when the node is gone.
    VariantInit(out);
    return with_node(0, [&](const Snapshot& snapshot, const AccessibleNode& node) {
        *out = property(snapshot, node, id);
        return S_OK;
    });
}

HRESULT NodeProvider::get_HostRawElementProvider(IRawElementProviderSimple** out) {
    if (!out) return E_POINTER;
    *out = nullptr;  // only the fragment root has a window of its own
    return S_OK;
}

// IRawElementProviderFragment

HRESULT NodeProvider::Navigate(NavigateDirection direction, IRawElementProviderFragment** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return with_node(0, [&](const Snapshot& snapshot, const AccessibleNode& node) {
        const std::vector<std::uint32_t>& children = snapshot.children_of(node.id);
        // For siblings and children 0 means that there is none, and the result stays null. For a
        // parent 0 means the fragment root, which is why that case returns directly and skips the
        // test below.
        std::uint32_t to = 0;
        switch (direction) {
            case NavigateDirection_Parent: *out = fragment_locked(shared_, snapshot.parent_of(node)); return S_OK;
            case NavigateDirection_NextSibling: to = snapshot.sibling(node, 1); break;
            case NavigateDirection_PreviousSibling: to = snapshot.sibling(node, -1); break;
            case NavigateDirection_FirstChild: to = children.empty() ? 0 : children.front(); break;
            case NavigateDirection_LastChild: to = children.empty() ? 0 : children.back(); break;
        }
        if (to != 0) *out = fragment_locked(shared_, to);
        return S_OK;
    });
}

HRESULT NodeProvider::GetRuntimeId(SAFEARRAY** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return with_node(0, [&](const Snapshot&, const AccessibleNode& node) {
        *out = runtime_id(node.id);
        return *out ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT NodeProvider::get_BoundingRectangle(UiaRect* out) {
    if (!out) return E_POINTER;
    *out = UiaRect{};
    return with_node(0, [&](const Snapshot&, const AccessibleNode& node) {
        *out = UiaRect{double(node.bounds.x), double(node.bounds.y), double(node.bounds.width),
                       double(node.bounds.height)};
        return S_OK;
    });
}

HRESULT NodeProvider::GetEmbeddedFragmentRoots(SAFEARRAY** out) {
    if (!out) return E_POINTER;
    *out = nullptr;  // the whole window is one fragment
    // The lookup reads nothing, but it lets a vanished node answer kElementGone instead of S_OK.
    return with_node(0, [](const Snapshot&, const AccessibleNode&) { return S_OK; });
}

HRESULT NodeProvider::SetFocus() {
    const HRESULT hr = with_node(0, [](const Snapshot&, const AccessibleNode& node) {
        return (node.states & access_state::kDisabled) != 0 ? kNotEnabled : S_OK;
    });
    // The request is made after with_node has released the lock. S_OK means that the request was
    // handed over, not that the focus has already moved.
    if (hr == S_OK) shared_->request({.kind = AccessRequest::Kind::Focus, .id = id_});
    return hr;
}

HRESULT NodeProvider::get_FragmentRoot(IRawElementProviderFragmentRoot** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The root pointer is read and given its reference under the same lock. It may be null, in
    // which case the call still returns S_OK.
    return with_node(0, [&](const Snapshot&, const AccessibleNode&) {
        *out = shared_->root;
        if (*out) (*out)->AddRef();
        return S_OK;
    });
}

}  // namespace ov::platform::win32::uia

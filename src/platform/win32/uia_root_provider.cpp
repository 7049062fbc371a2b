// The window's fragment root: the tree's top, hit testing and the keyboard's element.
// Its name, place and identity are the window's own, which the system's provider for
// the window supplies.
#include <new>

#include "platform/win32/uia_node.h"
#include "platform/win32/uia_root.h"
#include "platform/win32/uia_values.h"

namespace ov::platform::win32::uia {
namespace {

// Answers UI Automation's calls on the window itself and leads from there into the nodes of the
// published tree. Navigate, ElementProviderFromPoint and GetFocus take the shared mutex, check
// that the bridge is still alive, pick a node id from the snapshot and have fragment_locked turn
// it into a provider while the lock is held. GetPropertyValue keeps to the same lock and check;
// calls that concern just the window handle or this object go without. Having nothing to report is
// a null or an empty variant with S_OK, which sets it apart from kElementGone.
bool contains(const ScreenRect& rect, double x, double y) {
    // The right and bottom edges are outside: with x 10 and width 5, 10 is in and 15 is not, so
    // two rectangles that merely touch never both claim a point.
    return x >= rect.x && x < double(rect.x) + rect.width && y >= rect.y && y < double(rect.y) + rect.height;
}

// The node under the point, deepest first and the last drawn (on top) first; 0 if none.
// A child may lie outside its parent (a menu opened from a card), so every branch is
// searched.
std::uint32_t hit(const Snapshot& snapshot, std::uint32_t id, double x, double y) {
    // The recursion ends because make_snapshot files a node only under a parent that comes earlier
    // in the list, or under 0.
    const std::vector<std::uint32_t>& children = snapshot.children_of(id);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (const std::uint32_t found = hit(snapshot, *it, x, y)) return found;
    // Id 0 has no node of its own, so a search from the top that meets nothing gives 0.
    const AccessibleNode* node = snapshot.find(id);
    return node && contains(node->bounds, x, y) ? id : 0;
}

class RootProvider final : public IRawElementProviderSimple,
                           public IRawElementProviderFragment,
                           public IRawElementProviderFragmentRoot {
public:
    explicit RootProvider(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    RootProvider(const RootProvider&) = delete;
    RootProvider& operator=(const RootProvider&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        IUnknown* found = nullptr;
        // Each of the three bases carries an IUnknown. COM tells objects apart by that pointer, so
        // a query for it must give the same one every time.
        if (IsEqualIID(iid, __uuidof(IUnknown)) || IsEqualIID(iid, kIidSimple))
            found = static_cast<IRawElementProviderSimple*>(this);
        else if (IsEqualIID(iid, kIidFragment))
            found = static_cast<IRawElementProviderFragment*>(this);
        else if (IsEqualIID(iid, kIidFragmentRoot))
            found = static_cast<IRawElementProviderFragmentRoot*>(this);
        if (!found) return E_NOINTERFACE;
        found->AddRef();
        *out = found;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        // Kept in a local because refs_ is gone once the object has deleted itself.
        const LONG left = InterlockedDecrement(&refs_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    // IRawElementProviderSimple
    HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* out) override {
        if (!out) return E_POINTER;
        *out = ProviderOptions_ServerSideProvider;  // free-threaded, as the nodes
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID, IUnknown** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID property, VARIANT* out) override {
        if (!out) return E_POINTER;
        // Done before the lock and the alive check, so the caller holds a valid empty variant even
        // when the answer is kElementGone.
        VariantInit(out);
        std::lock_guard lock(shared_->mutex);
        if (!shared_->alive) return kElementGone;
        switch (property) {
            case UIA_ControlTypePropertyId: *out = int_variant(kWindow); break;
            case UIA_NamePropertyId:
                if (!shared_->snapshot.tree.window_name.empty())
                    *out = text_variant(shared_->snapshot.tree.window_name);
                break;
            case UIA_ProviderDescriptionPropertyId: *out = text_variant("Suite OV launcher window"); break;
            default: break;  // the window's own, from the system's provider for it
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // Where the system function was not found, the call still succeeds, with a null host.
        if (!shared_->api.host_provider_from_hwnd) return S_OK;
        return shared_->api.host_provider_from_hwnd(shared_->window, out);
    }

    // IRawElementProviderFragment
    HRESULT STDMETHODCALLTYPE Navigate(NavigateDirection direction, IRawElementProviderFragment** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        std::lock_guard lock(shared_->mutex);
        if (!shared_->alive) return kElementGone;
        // The window's parent and siblings are the system's to tell.
        const std::vector<std::uint32_t>& children = shared_->snapshot.children_of(0);
        // Calling front or back on an empty vector is undefined, so a tree without nodes leaves
        // here with null. Directions other than the two below also end in null.
        if (children.empty()) return S_OK;
        if (direction == NavigateDirection_FirstChild) *out = fragment_locked(shared_, children.front());
        if (direction == NavigateDirection_LastChild) *out = fragment_locked(shared_, children.back());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;  // the window's, from its provider
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_BoundingRectangle(UiaRect* out) override {
        if (!out) return E_POINTER;
        *out = UiaRect{};
        RECT rect{};
        // Asked of the window on each call, not taken from the snapshot; on failure the rectangle
        // stays all zero. Edges become sizes: left 100 and right 900 give a width of 800.
        if (GetWindowRect(shared_->window, &rect))
            *out = UiaRect{double(rect.left), double(rect.top), double(rect.right - rect.left),
                           double(rect.bottom - rect.top)};
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetEmbeddedFragmentRoots(SAFEARRAY** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetFocus() override { return S_OK; }  // the window's focus is the system's
    HRESULT STDMETHODCALLTYPE get_FragmentRoot(IRawElementProviderFragmentRoot** out) override {
        if (!out) return E_POINTER;
        // The pointer handed out carries a reference that the caller must release.
        AddRef();
        *out = this;
        return S_OK;
    }

    // IRawElementProviderFragmentRoot
    HRESULT STDMETHODCALLTYPE ElementProviderFromPoint(double x, double y, IRawElementProviderFragment** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        std::lock_guard lock(shared_->mutex);
        if (!shared_->alive) return kElementGone;
        // Nothing under the point: the window itself, which null stands for.
        if (const std::uint32_t found = hit(shared_->snapshot, 0, x, y)) *out = fragment_locked(shared_, found);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetFocus(IRawElementProviderFragment** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        std::lock_guard lock(shared_->mutex);
        if (!shared_->alive) return kElementGone;
        // The first focused node in tree order wins. find must lead back to this very node: of two
        // nodes with id 7 only the first is indexed, and a node with id 0 is not indexed at all.
        for (const AccessibleNode& node : shared_->snapshot.tree.nodes)
            if ((node.states & access_state::kFocused) != 0 && shared_->snapshot.find(node.id) == &node) {
                *out = fragment_locked(shared_, node.id);
                break;
            }
        return S_OK;
    }

private:
    // Private, so that the object can end only through Release and not under a client's reference.
    ~RootProvider() = default;

    // Starts at one: the reference make_root hands to its caller, with no AddRef needed.
    LONG refs_ = 1;
    // Keeps the mutex and the alive flag in existence as long as a client holds this provider,
    // even after the bridge has gone.
    const std::shared_ptr<Shared> shared_;
};

}  // namespace

IRawElementProviderFragmentRoot* make_root(std::shared_ptr<Shared> shared) {
    return new (std::nothrow) RootProvider(std::move(shared));
}

}  // namespace ov::platform::win32::uia

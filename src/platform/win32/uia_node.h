#pragma once
// One node of the window's tree as a UI Automation element: a COM object holding only
// the node's id and the shared snapshot, so that it answers from whatever tree was
// published last, from any thread, and tells a client its element is gone once the
// node has left the tree. It answers a pattern's interface only where the node's role
// has that pattern. uia_node.cpp is the element, uia_patterns.cpp the patterns.

#include <cstdint>
#include <memory>

#include "platform/win32/uia_roles.h"
#include "platform/win32/uia_shared.h"

namespace ov::platform::win32::uia {

// The element for `id`, with one reference for the caller: the fragment root for 0,
// null where memory ran out.
IRawElementProviderSimple* element(const std::shared_ptr<Shared>& shared, std::uint32_t id);
IRawElementProviderFragment* fragment(const std::shared_ptr<Shared>& shared, std::uint32_t id);
// Where the shared lock is already held: `shared.root` is read under it.
IRawElementProviderFragment* fragment_locked(const std::shared_ptr<Shared>& shared, std::uint32_t id);

// A node's runtime id: UiaAppendRuntimeId and the node's own.
SAFEARRAY* runtime_id(std::uint32_t id);

class NodeProvider final : public IRawElementProviderSimple,
                           public IRawElementProviderFragment,
                           public IInvokeProvider,
                           public IToggleProvider,
                           public ISelectionItemProvider,
                           public IExpandCollapseProvider,
                           public IRangeValueProvider,
                           public IValueProvider,
                           public IGridProvider,
                           public IGridItemProvider,
                           public ITableProvider,
                           public ITableItemProvider,
                           public IWindowProvider {
public:
    NodeProvider(std::shared_ptr<Shared> shared, std::uint32_t id) : shared_(std::move(shared)), id_(id) {}
    NodeProvider(const NodeProvider&) = delete;
    NodeProvider& operator=(const NodeProvider&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IRawElementProviderSimple
    HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* out) override;
    HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID pattern, IUnknown** out) override;
    HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID property, VARIANT* out) override;
    HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** out) override;

    // IRawElementProviderFragment
    HRESULT STDMETHODCALLTYPE Navigate(NavigateDirection direction, IRawElementProviderFragment** out) override;
    HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** out) override;
    HRESULT STDMETHODCALLTYPE get_BoundingRectangle(UiaRect* out) override;
    HRESULT STDMETHODCALLTYPE GetEmbeddedFragmentRoots(SAFEARRAY** out) override;
    HRESULT STDMETHODCALLTYPE SetFocus() override;
    HRESULT STDMETHODCALLTYPE get_FragmentRoot(IRawElementProviderFragmentRoot** out) override;

    // IInvokeProvider
    HRESULT STDMETHODCALLTYPE Invoke() override;
    // IToggleProvider
    HRESULT STDMETHODCALLTYPE Toggle() override;
    HRESULT STDMETHODCALLTYPE get_ToggleState(ToggleState* out) override;
    // ISelectionItemProvider
    HRESULT STDMETHODCALLTYPE Select() override;
    HRESULT STDMETHODCALLTYPE AddToSelection() override;
    HRESULT STDMETHODCALLTYPE RemoveFromSelection() override;
    HRESULT STDMETHODCALLTYPE get_IsSelected(BOOL* out) override;
    HRESULT STDMETHODCALLTYPE get_SelectionContainer(IRawElementProviderSimple** out) override;
    // IExpandCollapseProvider
    HRESULT STDMETHODCALLTYPE Expand() override;
    HRESULT STDMETHODCALLTYPE Collapse() override;
    HRESULT STDMETHODCALLTYPE get_ExpandCollapseState(ExpandCollapseState* out) override;
    // IRangeValueProvider
    HRESULT STDMETHODCALLTYPE SetValue(double value) override;
    HRESULT STDMETHODCALLTYPE get_Value(double* out) override;
    HRESULT STDMETHODCALLTYPE get_Maximum(double* out) override;
    HRESULT STDMETHODCALLTYPE get_Minimum(double* out) override;
    HRESULT STDMETHODCALLTYPE get_LargeChange(double* out) override;
    HRESULT STDMETHODCALLTYPE get_SmallChange(double* out) override;
    // IValueProvider; get_IsReadOnly serves IRangeValueProvider too: both are read-only.
    HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR value) override;
    HRESULT STDMETHODCALLTYPE get_Value(BSTR* out) override;
    HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* out) override;
    // IGridProvider
    HRESULT STDMETHODCALLTYPE GetItem(int row, int column, IRawElementProviderSimple** out) override;
    HRESULT STDMETHODCALLTYPE get_RowCount(int* out) override;
    HRESULT STDMETHODCALLTYPE get_ColumnCount(int* out) override;
    // IGridItemProvider
    HRESULT STDMETHODCALLTYPE get_Row(int* out) override;
    HRESULT STDMETHODCALLTYPE get_Column(int* out) override;
    HRESULT STDMETHODCALLTYPE get_RowSpan(int* out) override;
    HRESULT STDMETHODCALLTYPE get_ColumnSpan(int* out) override;
    HRESULT STDMETHODCALLTYPE get_ContainingGrid(IRawElementProviderSimple** out) override;
    // ITableProvider
    HRESULT STDMETHODCALLTYPE GetRowHeaders(SAFEARRAY** out) override;
    HRESULT STDMETHODCALLTYPE GetColumnHeaders(SAFEARRAY** out) override;
    HRESULT STDMETHODCALLTYPE get_RowOrColumnMajor(RowOrColumnMajor* out) override;
    // ITableItemProvider
    HRESULT STDMETHODCALLTYPE GetRowHeaderItems(SAFEARRAY** out) override;
    HRESULT STDMETHODCALLTYPE GetColumnHeaderItems(SAFEARRAY** out) override;
    // IWindowProvider
    HRESULT STDMETHODCALLTYPE SetVisualState(WindowVisualState state) override;
    HRESULT STDMETHODCALLTYPE Close() override;
    HRESULT STDMETHODCALLTYPE WaitForInputIdle(int milliseconds, BOOL* out) override;
    HRESULT STDMETHODCALLTYPE get_CanMaximize(BOOL* out) override;
    HRESULT STDMETHODCALLTYPE get_CanMinimize(BOOL* out) override;
    HRESULT STDMETHODCALLTYPE get_IsModal(BOOL* out) override;
    HRESULT STDMETHODCALLTYPE get_WindowVisualState(WindowVisualState* out) override;
    HRESULT STDMETHODCALLTYPE get_WindowInteractionState(WindowInteractionState* out) override;
    HRESULT STDMETHODCALLTYPE get_IsTopmost(BOOL* out) override;

private:
    ~NodeProvider() = default;

    // Runs `read(snapshot, node)` under the lock while the node is in the tree and has
    // `pattern` (0: any node); otherwise the element is gone, or the call does not apply.
    template <class Read>
    HRESULT with_node(PATTERNID pattern, Read read);
    // The pattern's interface on this object, or null.
    IUnknown* pattern_interface(PATTERNID pattern);
    // Asks the window to press the node, as a click would.
    HRESULT press(PATTERNID pattern);

    LONG refs_ = 1;
    const std::shared_ptr<Shared> shared_;
    const std::uint32_t id_;
};

template <class Read>
HRESULT NodeProvider::with_node(PATTERNID pattern, Read read) {
    std::lock_guard lock(shared_->mutex);
    const AccessibleNode* node = shared_->alive ? shared_->snapshot.find(id_) : nullptr;
    if (!node) return kElementGone;
    if (pattern != 0 && !has_pattern(shared_->snapshot, *node, pattern)) return kNotSupported;
    return read(shared_->snapshot, *node);
}

}  // namespace ov::platform::win32::uia

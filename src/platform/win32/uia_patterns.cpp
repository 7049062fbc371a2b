// A node's control patterns. Whatever acts (invoke, toggle, select, expand) is a press
// of the control, carried out by the window at its next frame exactly as a click; what
// reads answers from the last published tree. The launcher's values are not edited
// through a screen reader: entries and progress bars are read-only here.
#include <algorithm>

#include "platform/win32/uia_node.h"
#include "platform/win32/uia_values.h"

namespace ov::platform::win32::uia {
namespace {

// Implements the control patterns on top of with_node, which finds the node, checks that it has
// the pattern and holds the shared lock during the read. Methods with a result first store a
// default, so the caller's variable is defined even when the node is gone. Actions inspect the
// state under the lock, release it and go through press, which checks the node again and queues
// the request. Table answers are worked out on each call from the roles of a table's direct
// children, so rows, columns and headers follow the current tree. Helpers ending in _locked rely
// on the caller's lock.
bool has(const AccessibleNode& node, std::uint32_t state) { return (node.states & state) != 0; }

// Keeps the order of the children, so a position in the result serves as a row index. Ids that the
// snapshot cannot find are skipped. It reads the snapshot, so it must run under the shared lock.
std::vector<std::uint32_t> children_with(const Snapshot& snapshot, std::uint32_t parent, AccessRole role) {
    std::vector<std::uint32_t> out;
    for (const std::uint32_t id : snapshot.children_of(parent))
        if (const AccessibleNode* child = snapshot.find(id); child && child->role == role) out.push_back(id);
    return out;
}

// The elements for the ids, as a SAFEARRAY; called under the shared lock.
HRESULT element_array_locked(const std::shared_ptr<Shared>& shared, const std::vector<std::uint32_t>& ids,
                             SAFEARRAY** out) {
    std::vector<IRawElementProviderSimple*> elements;
    elements.reserve(ids.size());
    for (const std::uint32_t id : ids) {
        IRawElementProviderFragment* found = fragment_locked(shared, id);
        IRawElementProviderSimple* simple = nullptr;
        // A node's QueryInterface for its element interface takes no lock.
        if (found) found->QueryInterface(kIidSimple, reinterpret_cast<void**>(&simple));
        // The fragment reference was needed only to reach the other interface, which holds a
        // reference of its own.
        if (found) found->Release();
        // An element that could not be made is still added, as null, so positions keep matching
        // the ids.
        elements.push_back(simple);
    }
    *out = element_array(elements);
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT simple_locked(const std::shared_ptr<Shared>& shared, std::uint32_t id, IRawElementProviderSimple** out) {
    IRawElementProviderFragment* found = fragment_locked(shared, id);
    // A missing element is not an error: the call returns S_OK and leaves the result untouched.
    // Callers must therefore set it to null beforehand, as those below do.
    if (!found) return S_OK;
    found->QueryInterface(kIidSimple, reinterpret_cast<void**>(out));
    found->Release();
    return S_OK;
}

}  // namespace

// Shared by the actions that work like a click. A disabled node is refused with kNotEnabled, and a
// node that is gone or lacks the pattern returns the error from with_node; in those cases nothing
// is requested.
HRESULT NodeProvider::press(PATTERNID pattern) {
    const HRESULT hr = with_node(pattern, [](const Snapshot&, const AccessibleNode& node) {
        return has(node, access_state::kDisabled) ? kNotEnabled : S_OK;
    });
    // Reached only after the lock has been released. The result says that the press was requested,
    // so a client that reads the state at once may still see the old one.
    if (hr == S_OK) shared_->request({.kind = AccessRequest::Kind::Press, .id = id_});
    return hr;
}

// IInvokeProvider

HRESULT NodeProvider::Invoke() { return press(UIA_InvokePatternId); }

// IToggleProvider

HRESULT NodeProvider::Toggle() { return press(UIA_TogglePatternId); }

// Only on and off are reported; there is no indeterminate state.
HRESULT NodeProvider::get_ToggleState(ToggleState* out) {
    if (!out) return E_POINTER;
    *out = ToggleState::Off;
    return with_node(UIA_TogglePatternId, [&](const Snapshot&, const AccessibleNode& node) {
        *out = has(node, access_state::kChecked) ? ToggleState::On : ToggleState::Off;
        return S_OK;
    });
}

// ISelectionItemProvider: one item chosen at a time, by pressing it.

HRESULT NodeProvider::Select() {
    // The state is copied out so that the press happens outside the lock. An item that is already
    // selected succeeds without a press, even when it is disabled.
    bool selected = false;
    const HRESULT hr = with_node(UIA_SelectionItemPatternId, [&](const Snapshot&, const AccessibleNode& node) {
        selected = has(node, access_state::kSelected);
        return S_OK;
    });
    if (FAILED(hr) || selected) return hr;
    return press(UIA_SelectionItemPatternId);
}

// Never changes anything. With one choice at a time, adding succeeds only for the item that is
// already selected; for another item the client has to call Select.
HRESULT NodeProvider::AddToSelection() {
    return with_node(UIA_SelectionItemPatternId, [](const Snapshot&, const AccessibleNode& node) {
        return has(node, access_state::kSelected) ? S_OK : kInvalidOperation;
    });
}

// The mirror of AddToSelection: the selected item cannot be cleared, and for an unselected one
// there is nothing to do.
HRESULT NodeProvider::RemoveFromSelection() {
    return with_node(UIA_SelectionItemPatternId, [](const Snapshot&, const AccessibleNode& node) {
        return has(node, access_state::kSelected) ? kInvalidOperation : S_OK;
    });
}

HRESULT NodeProvider::get_IsSelected(BOOL* out) {
    if (!out) return E_POINTER;
    *out = FALSE;
    return with_node(UIA_SelectionItemPatternId, [&](const Snapshot&, const AccessibleNode& node) {
        *out = has(node, access_state::kSelected);
        return S_OK;
    });
}

HRESULT NodeProvider::get_SelectionContainer(IRawElementProviderSimple** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return with_node(UIA_SelectionItemPatternId, [&](const Snapshot& snapshot, const AccessibleNode& node) {
        const std::uint32_t parent = snapshot.parent_of(node);
        // Parent 0 is the fragment root, which is not offered as a selection container, so such an
        // item gets null and S_OK.
        return parent == 0 ? S_OK : simple_locked(shared_, parent, out);
    });
}

// IExpandCollapseProvider: a press opens what is closed and closes what is open.

HRESULT NodeProvider::Expand() {
    // A press flips the state, so the current one is read first: pressing a control that is
    // already open would close it. In that case the call succeeds and does nothing.
    bool expanded = false;
    const HRESULT hr = with_node(UIA_ExpandCollapsePatternId, [&](const Snapshot&, const AccessibleNode& node) {
        expanded = has(node, access_state::kExpanded);
        return S_OK;
    });
    if (FAILED(hr) || expanded) return hr;
    return press(UIA_ExpandCollapsePatternId);
}

HRESULT NodeProvider::Collapse() {
    // The same check as in Expand with the test reversed, so a closed control is not opened by
    // mistake.
    bool expanded = false;
    const HRESULT hr = with_node(UIA_ExpandCollapsePatternId, [&](const Snapshot&, const AccessibleNode& node) {
        expanded = has(node, access_state::kExpanded);
        return S_OK;
    });
    if (FAILED(hr) || !expanded) return hr;
    return press(UIA_ExpandCollapsePatternId);
}

HRESULT NodeProvider::get_ExpandCollapseState(ExpandCollapseState* out) {
    if (!out) return E_POINTER;
    *out = ExpandCollapseState::Collapsed;
    return with_node(UIA_ExpandCollapsePatternId, [&](const Snapshot&, const AccessibleNode& node) {
        *out = has(node, access_state::kExpanded) ? ExpandCollapseState::Expanded : ExpandCollapseState::Collapsed;
        return S_OK;
    });
}

// IRangeValueProvider: a progress bar's fraction as a percentage.

HRESULT NodeProvider::SetValue(double) {
    // Goes through with_node only to tell the cases apart: a vanished node gives kElementGone, a
    // living one kNotSupported.
    return with_node(UIA_RangeValuePatternId, [](const Snapshot&, const AccessibleNode&) { return kNotSupported; });
}

HRESULT NodeProvider::get_Value(double* out) {
    if (!out) return E_POINTER;
    *out = 0;
    // The fraction is limited to 0 to 1 before scaling, so the result stays within the minimum and
    // maximum below: 0.25 gives 25, and 1.5 gives 100.
    return with_node(UIA_RangeValuePatternId, [&](const Snapshot&, const AccessibleNode& node) {
        *out = double(std::clamp(node.value, 0.0f, 1.0f)) * 100;  // -1, no value yet: none done
        return S_OK;
    });
}

// The limits are fixed at 0 and 100 to match the scale used by get_Value, so a change to one needs
// the same change in the others. The lookup only confirms that the node still exists and has the
// pattern.
HRESULT NodeProvider::get_Maximum(double* out) {
    if (!out) return E_POINTER;
    *out = 100;
    return with_node(UIA_RangeValuePatternId, [](const Snapshot&, const AccessibleNode&) { return S_OK; });
}

HRESULT NodeProvider::get_Minimum(double* out) {
    if (!out) return E_POINTER;
    *out = 0;
    return with_node(UIA_RangeValuePatternId, [](const Snapshot&, const AccessibleNode&) { return S_OK; });
}

// A step of 0 goes with a bar that clients can read but not move.
HRESULT NodeProvider::get_LargeChange(double* out) {
    if (!out) return E_POINTER;
    *out = 0;  // not set by the user
    return with_node(UIA_RangeValuePatternId, [](const Snapshot&, const AccessibleNode&) { return S_OK; });
}

HRESULT NodeProvider::get_SmallChange(double* out) {
    if (!out) return E_POINTER;
    *out = 0;
    return with_node(UIA_RangeValuePatternId, [](const Snapshot&, const AccessibleNode&) { return S_OK; });
}

// IValueProvider: an entry's contents.

HRESULT NodeProvider::SetValue(LPCWSTR) {
    // The text passed in is ignored; the lookup only decides which error the client sees.
    return with_node(UIA_ValuePatternId, [](const Snapshot&, const AccessibleNode&) { return kNotSupported; });
}

HRESULT NodeProvider::get_Value(BSTR* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return with_node(UIA_ValuePatternId, [&](const Snapshot&, const AccessibleNode& node) {
        *out = bstr(node.text);
        return *out ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT NodeProvider::get_IsReadOnly(BOOL* out) {
    if (!out) return E_POINTER;
    *out = TRUE;
    // One method serves two interfaces and cannot tell which one it was called through. with_node
    // tests a single pattern, so it is given 0 here and both are tested by hand.
    return with_node(0, [](const Snapshot& snapshot, const AccessibleNode& node) {
        return has_pattern(snapshot, node, UIA_ValuePatternId) || has_pattern(snapshot, node, UIA_RangeValuePatternId)
                   ? S_OK
                   : kNotSupported;
    });
}

// IGridProvider and ITableProvider: a table's rows, each one item across every column.

HRESULT NodeProvider::GetItem(int row, int column, IRawElementProviderSimple** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return with_node(UIA_GridPatternId, [&](const Snapshot& snapshot, const AccessibleNode& node) {
        const std::vector<std::uint32_t> rows = children_with(snapshot, node.id, AccessRole::Row);
        // Without headers a table still counts as one column here, so column 0 stays valid.
        const int columns = std::max<int>(1, int(children_with(snapshot, node.id, AccessRole::ColumnHeader).size()));
        // The column is checked but does not affect the result, because a row fills the whole
        // width. With 3 rows and 4 headers, (1, 0) and (1, 3) both give the second row, while (3,
        // 0) and (0, 4) are rejected.
        if (row < 0 || row >= int(rows.size()) || column < 0 || column >= columns) return E_INVALIDARG;
        return simple_locked(shared_, rows[std::size_t(row)], out);
    });
}

HRESULT NodeProvider::get_RowCount(int* out) {
    if (!out) return E_POINTER;
    *out = 0;
    // Only direct children with the row role are counted, so headers do not add to the number.
    return with_node(UIA_GridPatternId, [&](const Snapshot& snapshot, const AccessibleNode& node) {
        *out = int(children_with(snapshot, node.id, AccessRole::Row).size());
        return S_OK;
    });
}

HRESULT NodeProvider::get_ColumnCount(int* out) {
    if (!out) return E_POINTER;
    *out = 0;
    // Columns are counted by the table's header children, not by anything inside the rows.
    return with_node(UIA_GridPatternId, [&](const Snapshot& snapshot, const AccessibleNode& node) {
        *out = int(children_with(snapshot, node.id, AccessRole::ColumnHeader).size());
        return S_OK;
    });
}

HRESULT NodeProvider::GetRowHeaders(SAFEARRAY** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Rows have no headers, so the list is always empty, but the client still gets the result of
    // element_array rather than an error.
    return with_node(UIA_TablePatternId,
                     [&](const Snapshot&, const AccessibleNode&) { return element_array_locked(shared_, {}, out); });
}

HRESULT NodeProvider::GetColumnHeaders(SAFEARRAY** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return with_node(UIA_TablePatternId, [&](const Snapshot& snapshot, const AccessibleNode& node) {
        // Headers come in the order of the table's children, which is also the order of the
        // columns.
        return element_array_locked(shared_, children_with(snapshot, node.id, AccessRole::ColumnHeader), out);
    });
}

HRESULT NodeProvider::get_RowOrColumnMajor(RowOrColumnMajor* out) {
    if (!out) return E_POINTER;
    *out = RowOrColumnMajor::RowMajor;
    return with_node(UIA_TablePatternId, [](const Snapshot&, const AccessibleNode&) { return S_OK; });
}

// IGridItemProvider and ITableItemProvider: a row spans every column.

HRESULT NodeProvider::get_Row(int* out) {
    if (!out) return E_POINTER;
    *out = 0;
    return with_node(UIA_GridItemPatternId, [&](const Snapshot& snapshot, const AccessibleNode& node) {
        // The index counts rows only. If a table's children are header 10, row 11 and row 12, the
        // list is 11, 12 and node 12 gets index 1. This is the index GetItem accepts for the same
        // row.
        const std::vector<std::uint32_t> rows = children_with(snapshot, snapshot.parent_of(node), AccessRole::Row);
        *out = int(std::find(rows.begin(), rows.end(), node.id) - rows.begin());
        return S_OK;
    });
}

HRESULT NodeProvider::get_Column(int* out) {
    if (!out) return E_POINTER;
    *out = 0;
    // A row starts at the first column, so the stored 0 is the answer.
    return with_node(UIA_GridItemPatternId, [](const Snapshot&, const AccessibleNode&) { return S_OK; });
}

HRESULT NodeProvider::get_RowSpan(int* out) {
    if (!out) return E_POINTER;
    *out = 1;
    return with_node(UIA_GridItemPatternId, [](const Snapshot&, const AccessibleNode&) { return S_OK; });
}

HRESULT NodeProvider::get_ColumnSpan(int* out) {
    if (!out) return E_POINTER;
    *out = 1;
    // The span uses the same minimum of 1 as the column check in GetItem, so the two must change
    // together. Four headers give a span of 4, and none gives 1.
    return with_node(UIA_GridItemPatternId, [&](const Snapshot& snapshot, const AccessibleNode& node) {
        *out =
            std::max<int>(1, int(children_with(snapshot, snapshot.parent_of(node), AccessRole::ColumnHeader).size()));
        return S_OK;
    });
}

HRESULT NodeProvider::get_ContainingGrid(IRawElementProviderSimple** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return with_node(UIA_GridItemPatternId, [&](const Snapshot& snapshot, const AccessibleNode& node) {
        // The grid is taken to be the direct parent, the same node whose children get_Row counts.
        return simple_locked(shared_, snapshot.parent_of(node), out);
    });
}

HRESULT NodeProvider::GetRowHeaderItems(SAFEARRAY** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return with_node(UIA_TableItemPatternId,
                     [&](const Snapshot&, const AccessibleNode&) { return element_array_locked(shared_, {}, out); });
}

HRESULT NodeProvider::GetColumnHeaderItems(SAFEARRAY** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // A row crosses the whole table, so all of the parent's column headers apply to it.
    return with_node(UIA_TableItemPatternId, [&](const Snapshot& snapshot, const AccessibleNode& node) {
        return element_array_locked(shared_,
                                    children_with(snapshot, snapshot.parent_of(node), AccessRole::ColumnHeader), out);
    });
}

// IWindowProvider: a dialog drawn inside the launcher's window, which it cannot leave.

HRESULT NodeProvider::SetVisualState(WindowVisualState state) {
    // Normal is the only state such a dialog has, so asking for it succeeds without doing anything
    // and other states are refused.
    return with_node(UIA_WindowPatternId, [&](const Snapshot&, const AccessibleNode&) {
        return state == WindowVisualState::Normal ? S_OK : kInvalidOperation;
    });
}

// Each dialog has its own way out (a button, Escape), exposed as a control of its own.
HRESULT NodeProvider::Close() {
    // Closes nothing. A client has to press the dialog's own control instead.
    return with_node(UIA_WindowPatternId, [](const Snapshot&, const AccessibleNode&) { return kInvalidOperation; });
}

// Does not wait: the timeout is ignored and TRUE is stored at once, so the shared lock is never
// held for the length of a timeout.
HRESULT NodeProvider::WaitForInputIdle(int, BOOL* out) {
    if (!out) return E_POINTER;
    *out = TRUE;
    return with_node(UIA_WindowPatternId, [](const Snapshot&, const AccessibleNode&) { return S_OK; });
}

HRESULT NodeProvider::get_CanMaximize(BOOL* out) {
    if (!out) return E_POINTER;
    *out = FALSE;
    // The answer is already stored; the lookup makes the call fail for a node that is gone or is
    // not a window. The other fixed answers here work the same way.
    return with_node(UIA_WindowPatternId, [](const Snapshot&, const AccessibleNode&) { return S_OK; });
}

HRESULT NodeProvider::get_CanMinimize(BOOL* out) {
    if (!out) return E_POINTER;
    *out = FALSE;
    return with_node(UIA_WindowPatternId, [](const Snapshot&, const AccessibleNode&) { return S_OK; });
}

HRESULT NodeProvider::get_IsModal(BOOL* out) {
    if (!out) return E_POINTER;
    *out = FALSE;
    // Unlike its neighbours this answer comes from the node, so it can differ between dialogs and
    // between trees.
    return with_node(UIA_WindowPatternId, [&](const Snapshot&, const AccessibleNode& node) {
        *out = has(node, access_state::kModal);
        return S_OK;
    });
}

HRESULT NodeProvider::get_WindowVisualState(WindowVisualState* out) {
    if (!out) return E_POINTER;
    *out = WindowVisualState::Normal;
    return with_node(UIA_WindowPatternId, [](const Snapshot&, const AccessibleNode&) { return S_OK; });
}

HRESULT NodeProvider::get_WindowInteractionState(WindowInteractionState* out) {
    if (!out) return E_POINTER;
    *out = WindowInteractionState::ReadyForUserInteraction;
    // The state is constant, so a client learns that a dialog has closed from kElementGone rather
    // than from a closing state.
    return with_node(UIA_WindowPatternId, [](const Snapshot&, const AccessibleNode&) { return S_OK; });
}

HRESULT NodeProvider::get_IsTopmost(BOOL* out) {
    if (!out) return E_POINTER;
    *out = FALSE;
    return with_node(UIA_WindowPatternId, [](const Snapshot&, const AccessibleNode&) { return S_OK; });
}

}  // namespace ov::platform::win32::uia

// The UI Automation bridge on a real window: what a client reads of the published tree,
// what its invokes and focus requests give the window, the events for what changed, and
// an element whose node has gone. Wine 8 implements only part of the client API: the
// parts it has are driven as a client would (CUIAutomation); the provider interfaces
// are also called directly, as the system would call them, for everything Wine's
// client lacks (control patterns but Value and Window, events).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/access_bridge.h"
#include "platform/win32/com.h"
#include "platform/win32/uia_api.h"
#include "platform/win32/uia_events.h"
#include "platform/win32/uia_root.h"

#include <windows.h>

namespace ov::platform {
namespace {

using namespace win32::uia;
namespace st = access_state;

// The ids of the tree below.
enum : std::uint32_t {
    // Numbers run on from each given value: the list group is 10 to 17, the table group 20 to 23,
    // the dialog group 30 to 32. The tests remove the dialog with its buttons by id range, so a
    // new node must stay within its own group's ten.
    kAppList = 10,
    kCard,
    kOpen,
    kCheck,
    kProgress,
    kSearch,
    kSort,
    kSortByName,
    kTable = 20,
    kNameHeader,
    kStatusHeader,
    kRow,
    kDialog = 30,
    kRemove,
    kCancel,
};

// Order matters here: siblings are navigated in the order they are listed, so "Apps" is the root's
// first child and the dialog its last. The dialog's bounds overlap the list's on purpose of the
// hit tests, and "Finch" names both the card and the table's row, of which a walk from the root
// meets the card first.
AccessibleTree sample_tree() {
    const ScreenRect window{100, 100, 800, 600};
    return {
        .window_name = "Suite OV",
        .window = window,
        .window_active = true,
        .nodes = {
            {.id = kAppList, .role = AccessRole::List, .name = "Apps", .bounds = {110, 150, 380, 400}},
            {.id = kCard,
             .parent = kAppList,
             .role = AccessRole::ListItem,
             .name = "Finch",
             .description = "Installed",
             .bounds = {120, 160, 200, 150},
             .states = st::kSelected},
            {.id = kOpen,
             .parent = kCard,
             .role = AccessRole::Button,
             .name = "Open",
             .bounds = {130, 270, 80, 30},
             .states = st::kFocusable | st::kFocused},
            {.id = kCheck,
             .parent = kCard,
             .role = AccessRole::CheckBox,
             .name = "Pinned",
             .bounds = {220, 270, 80, 30},
             .states = st::kChecked | st::kFocusable},
            {.id = kProgress,
             .parent = kCard,
             .role = AccessRole::ProgressBar,
             .name = "Downloading",
             .bounds = {130, 240, 160, 8},
             .value = 0.4f},
            {.id = kSearch, .role = AccessRole::Entry, .name = "Search", .text = "fin", .bounds = {110, 110, 200, 30}},
            {.id = kSort, .role = AccessRole::ComboBox, .name = "Sort", .bounds = {320, 110, 120, 30}},
            {.id = kSortByName,
             .parent = kSort,
             .role = AccessRole::MenuItem,
             .name = "Name",
             .bounds = {320, 140, 120, 30},
             .states = st::kSelected},
            {.id = kTable, .role = AccessRole::Table, .name = "Apps table", .bounds = {500, 150, 380, 200}},
            {.id = kNameHeader,
             .parent = kTable,
             .role = AccessRole::ColumnHeader,
             .name = "App",
             .bounds = {500, 150, 190, 30}},
            {.id = kStatusHeader,
             .parent = kTable,
             .role = AccessRole::ColumnHeader,
             .name = "Status",
             .bounds = {690, 150, 190, 30}},
            {.id = kRow,
             .parent = kTable,
             .role = AccessRole::Row,
             .name = "Finch",
             .description = "Installed",
             .bounds = {500, 180, 380, 40}},
            {.id = kDialog,
             .role = AccessRole::Dialog,
             .name = "Remove Finch?",
             .bounds = {300, 300, 300, 150},
             .states = st::kModal},
            {.id = kRemove,
             .parent = kDialog,
             .role = AccessRole::Button,
             .name = "Remove",
             .bounds = {320, 400, 100, 30},
             .states = st::kFocusable | st::kDisabled},
            {.id = kCancel,
             .parent = kDialog,
             .role = AccessRole::Button,
             .name = "Cancel",
             .bounds = {440, 400, 100, 30},
             .states = st::kFocusable},
        }};
}

// A variant of another type and a null string both give an empty string, so a failed read looks
// like an empty text here; tests that care about failure look at the HRESULT instead.
std::wstring text_of(const VARIANT& v) { return v.vt == VT_BSTR && v.bstrVal ? std::wstring(v.bstrVal) : L""; }

// A property of an element, as a variant the caller clears.
struct Property {
    VARIANT v;
    HRESULT hr;
    // The variant is initialised before the call, so the destructor can clear it even when the
    // call fails without writing to it.
    Property(IRawElementProviderSimple* element, PROPERTYID id) {
        VariantInit(&v);
        hr = element->GetPropertyValue(id, &v);
    }
    ~Property() { VariantClear(&v); }
    // A copy would clear the same string twice. As a temporary, a Property lives to the end of the
    // full expression, long enough for text_of to copy the string out.
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;
};

// One interface pointer, released with the object; unlike win32::Com it can be returned.
template <class T>
struct Ref {
    // An owned reference: storing a pointer here directly, as SetUp does for the root, hands over
    // a reference without adding one.
    T* p = nullptr;
    Ref() = default;
    // Leaves the source empty, so the reference is released once. Declaring the moves also removes
    // the implicit copies, which would release it twice.
    Ref(Ref&& other) noexcept : p(std::exchange(other.p, nullptr)) {}
    Ref& operator=(Ref&& other) noexcept {
        // Without this test, moving an object into itself would release its pointer and then take
        // back the null that reset() left.
        if (this != &other) {
            reset();
            p = std::exchange(other.p, nullptr);
        }
        return *this;
    }
    ~Ref() { reset(); }
    void reset() {
        if (p) p->Release();
        p = nullptr;
    }
    T* operator->() const { return p; }
    // For COM out parameters, which are overwritten without a release: whatever was held is let go
    // first, so one Ref can be filled again.
    T** put() {
        reset();
        return &p;
    }
};

// QueryInterface adds the reference that the returned Ref releases. The result is empty when
// `from` is null or the object lacks the interface; the HRESULT is dropped, so callers look at
// `p`.
template <class T>
Ref<T> query(IUnknown* from, const GUID& iid) {
    Ref<T> out;
    if (from) from->QueryInterface(iid, reinterpret_cast<void**>(out.put()));
    return out;
}

// A real top-level window on the test's thread, with a bridge on it.
class Win32Uia : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(com.usable());
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = DefWindowProcW;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"SuiteOV.UiaTest";
        RegisterClassW(&window_class);  // already there from an earlier test: fine
        window = CreateWindowExW(0, L"SuiteOV.UiaTest", L"Suite OV", WS_OVERLAPPEDWINDOW, 100, 100, 800, 600, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
        // Wine without an X display (the suites' runs in scripts/windows.sh) has no driver
        // for top-level windows; a message-only window needs none, and the bridge hooks
        // and answers it alike.
        if (!window) {
            std::printf("No display: a message-only window stands in for a top-level one.\n");
            window = CreateWindowExW(0, L"SuiteOV.UiaTest", L"Suite OV", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
        }
        ASSERT_NE(window, nullptr);
        // The callback just counts, which lets a test compare how often the bridge woke the window
        // with what it queued.
        bridge = std::make_unique<AccessBridge>(window, [this] { ++wakes; });
        // The tree counts even though no client has asked for one yet: the elements answer from it
        // while wanted() is still false.
        bridge->publish(sample_tree());
        root.p = bridge_root(window);
        ASSERT_NE(root.p, nullptr);
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp: the root's reference, then the bridge, then
        // the window it is attached to. A test may have reset the bridge already, which makes the
        // second reset do nothing.
        root = {};
        bridge.reset();
        // GoogleTest runs TearDown after a fatal failure in SetUp too, when there may be no window
        // to destroy.
        if (window) DestroyWindow(window);
    }

    // The element of the node named `name`, found by walking down from the root.
    Ref<IRawElementProviderSimple> find(const std::wstring& name) {
        // Moving through the tree belongs to the fragment interface and reading properties to the
        // simple one, so the walk asks the same object for both.
        Ref<IRawElementProviderFragment> start = query<IRawElementProviderFragment>(root.p, kIidFragment);
        return find_below(start.p, name);
    }
    // Depth first, with a node tested before its children and siblings in order; `from` itself is
    // not tested. With two nodes of one name the earlier wins, so "Finch" gives the card in the
    // list and not the table's row. Nothing found gives an empty Ref.
    Ref<IRawElementProviderSimple> find_below(IRawElementProviderFragment* from, const std::wstring& name) {
        Ref<IRawElementProviderFragment> child;
        from->Navigate(NavigateDirection_FirstChild, child.put());
        while (child.p) {
            Ref<IRawElementProviderSimple> element = query<IRawElementProviderSimple>(child.p, kIidSimple);
            if (text_of(Property(element.p, UIA_NamePropertyId).v) == name) return element;
            if (Ref<IRawElementProviderSimple> found = find_below(child.p, name); found.p) return found;
            Ref<IRawElementProviderFragment> next;
            child->Navigate(NavigateDirection_NextSibling, next.put());
            // The next sibling becomes the current child, and the old one, now in `next`, is
            // released at the end of this pass. A step that finds no sibling leaves null here and
            // ends the loop.
            std::swap(child.p, next.p);
        }
        return {};
    }

    // Members are destroyed in reverse order, so COM is left last, after the interface pointers
    // below have gone, and `wakes` outlives the bridge whose callback counts in it.
    win32::ComScope com;
    HWND window = nullptr;
    std::atomic<int> wakes = 0;
    std::unique_ptr<AccessBridge> bridge;
    Ref<IRawElementProviderFragmentRoot> root;
};

TEST_F(Win32Uia, ElementsCarryTheNodesProperties) {
    // `help` is the node's description, `enabled` the absence of its disabled bit, and `focused`
    // its focused bit.
    struct Case {
        std::wstring name;
        CONTROLTYPEID type;
        std::wstring help;
        bool enabled, focused;
    };
    // The types also show where the two vocabularies differ: a dialog is read as a window, a table
    // as a data grid and an entry as an edit.
    const Case cases[] = {
        {L"Apps", kList, L"", true, false},
        {L"Finch", kListItem, L"Installed", true, false},
        {L"Open", kButton, L"", true, true},
        {L"Pinned", kCheckBox, L"", true, false},
        {L"Downloading", kProgressBar, L"", true, false},
        {L"Search", kEdit, L"", true, false},
        {L"Sort", kComboBox, L"", true, false},
        {L"Apps table", kDataGrid, L"", true, false},
        {L"App", kHeaderItem, L"", true, false},
        {L"Remove Finch?", kWindow, L"", true, false},
        {L"Remove", kButton, L"", false, false},
    };
    for (const Case& c : cases) {
        // Narrowing character by character keeps the names readable because they are plain ASCII.
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        Ref<IRawElementProviderSimple> element = find(c.name);
        ASSERT_NE(element.p, nullptr);
        EXPECT_EQ(Property(element.p, UIA_ControlTypePropertyId).v.lVal, c.type);
        EXPECT_EQ(text_of(Property(element.p, UIA_HelpTextPropertyId).v), c.help);
        // VARIANT_TRUE is -1, so the value is compared with the constants and not with a C++ true.
        EXPECT_EQ(Property(element.p, UIA_IsEnabledPropertyId).v.boolVal, c.enabled ? VARIANT_TRUE : VARIANT_FALSE);
        EXPECT_EQ(Property(element.p, UIA_HasKeyboardFocusPropertyId).v.boolVal,
                  c.focused ? VARIANT_TRUE : VARIANT_FALSE);
    }

    Ref<IRawElementProviderSimple> open = find(L"Open");
    // The automation id is the node's id in decimal, "12" for this button. node_of below relies on
    // that to tell which node an event was raised on.
    EXPECT_EQ(text_of(Property(open.p, UIA_AutomationIdPropertyId).v), std::to_wstring(kOpen));
    Ref<IRawElementProviderFragment> fragment = query<IRawElementProviderFragment>(open.p, kIidFragment);
    UiaRect rect{};
    ASSERT_EQ(fragment->get_BoundingRectangle(&rect), S_OK);
    // The node's bounds come back unchanged, in screen coordinates, as left, top, width and
    // height; the last two are not a right and a bottom edge.
    EXPECT_EQ(rect.left, 130);
    EXPECT_EQ(rect.top, 270);
    EXPECT_EQ(rect.width, 80);
    EXPECT_EQ(rect.height, 30);
    EXPECT_EQ(Property(find(L"Remove Finch?").p, UIA_IsDialogPropertyId).v.boolVal, VARIANT_TRUE);
}

TEST_F(Win32Uia, NavigationFollowsTheTree) {
    Ref<IRawElementProviderSimple> open = find(L"Open");
    Ref<IRawElementProviderFragment> fragment = query<IRawElementProviderFragment>(open.p, kIidFragment);
    const auto name_at = [](IRawElementProviderFragment* from, NavigateDirection direction) {
        Ref<IRawElementProviderFragment> to;
        if (FAILED(from->Navigate(direction, to.put())) || !to.p) return std::wstring(L"<none>");
        Ref<IRawElementProviderSimple> element = query<IRawElementProviderSimple>(to.p, kIidSimple);
        return text_of(Property(element.p, UIA_NamePropertyId).v);
    };
    // Open is listed first among the card's children and Pinned second, hence no sibling before
    // it, and no node names Open as its parent.
    EXPECT_EQ(name_at(fragment.p, NavigateDirection_Parent), L"Finch");
    EXPECT_EQ(name_at(fragment.p, NavigateDirection_NextSibling), L"Pinned");
    EXPECT_EQ(name_at(fragment.p, NavigateDirection_PreviousSibling), L"<none>");
    EXPECT_EQ(name_at(fragment.p, NavigateDirection_FirstChild), L"<none>");

    Ref<IRawElementProviderFragment> top = query<IRawElementProviderFragment>(root.p, kIidFragment);
    EXPECT_EQ(name_at(top.p, NavigateDirection_FirstChild), L"Apps");
    // The two buttons listed after the dialog are its children, which makes the dialog the last
    // node at the top level.
    EXPECT_EQ(name_at(top.p, NavigateDirection_LastChild), L"Remove Finch?");
    EXPECT_EQ(name_at(top.p, NavigateDirection_Parent), L"<none>");  // the system's to tell

    // A top-level node's parent is the fragment root itself, the same object.
    Ref<IRawElementProviderSimple> list = find(L"Apps");
    Ref<IRawElementProviderFragment> list_fragment = query<IRawElementProviderFragment>(list.p, kIidFragment);
    Ref<IRawElementProviderFragment> parent;
    ASSERT_EQ(list_fragment->Navigate(NavigateDirection_Parent, parent.put()), S_OK);
    Ref<IRawElementProviderFragmentRoot> parent_root =
        query<IRawElementProviderFragmentRoot>(parent.p, kIidFragmentRoot);
    EXPECT_EQ(parent_root.p, root.p);
    Ref<IRawElementProviderFragmentRoot> its_root;
    ASSERT_EQ(fragment->get_FragmentRoot(its_root.put()), S_OK);
    EXPECT_EQ(its_root.p, root.p);

    // Runtime ids: the root's is the window's; a node's, appended to it, is its id.
    SAFEARRAY* id = nullptr;
    ASSERT_EQ(fragment->GetRuntimeId(&id), S_OK);
    ASSERT_NE(id, nullptr);
    // The second part of the runtime id, after the one taken from the window. raised_structure
    // reads a node's id from the same place.
    LONG index = 1;
    int value = 0;
    SafeArrayGetElement(id, &index, &value);
    EXPECT_EQ(value, int(kOpen));
    SafeArrayDestroy(id);

    // The point over the Open button finds it, inside its card; the modal dialog drawn
    // over the list is found before what lies below it.
    const auto name_from_point = [&](double x, double y) {
        Ref<IRawElementProviderFragment> hit;
        if (FAILED(root->ElementProviderFromPoint(x, y, hit.put())) || !hit.p) return std::wstring(L"<window>");
        Ref<IRawElementProviderSimple> element = query<IRawElementProviderSimple>(hit.p, kIidSimple);
        return text_of(Property(element.p, UIA_NamePropertyId).v);
    };
    // The deepest node under the point wins: (140, 280) is in the list, the card and Open, while
    // (125, 165) is in the card but left of its children, which start at 130. (450, 410) is in
    // Cancel and also in the list, which reaches to 490 by 550. (350, 320) is in the dialog above
    // its buttons. (890, 650) is inside the window, which ends at 900 by 700, but in no node.
    EXPECT_EQ(name_from_point(140, 280), L"Open");
    EXPECT_EQ(name_from_point(125, 165), L"Finch");
    EXPECT_EQ(name_from_point(450, 410), L"Cancel");
    EXPECT_EQ(name_from_point(350, 320), L"Remove Finch?");
    EXPECT_EQ(name_from_point(890, 650), L"<window>");

    // The root finds the focused element from the tree's state bits: Open is the one node
    // published with the focused bit.
    Ref<IRawElementProviderFragment> focus;
    ASSERT_EQ(root->GetFocus(focus.put()), S_OK);
    Ref<IRawElementProviderSimple> focused = query<IRawElementProviderSimple>(focus.p, kIidSimple);
    ASSERT_NE(focused.p, nullptr);
    EXPECT_EQ(text_of(Property(focused.p, UIA_NamePropertyId).v), L"Open");
}

TEST_F(Win32Uia, PatternsActAsAPressOnTheNextFrame) {
    // One provider call, the HRESULT it must give, and the requests it must leave in the bridge's
    // queue. The call does not change the tree itself; the window takes the requests later.
    struct Case {
        const wchar_t* name;
        HRESULT (*act)(IRawElementProviderSimple*);
        HRESULT result;
        std::vector<AccessRequest> requests;
    };
    const auto invoke = [](IRawElementProviderSimple* e) { return query<IInvokeProvider>(e, kIidInvoke)->Invoke(); };
    const auto press = AccessRequest::Kind::Press;
    // The list item and the column header can be invoked like the button. Where the expected
    // requests are empty the result still matters: S_OK means that the control is already as
    // asked, an error that the call was refused.
    const Case cases[] = {
        {L"Open", invoke, S_OK, {{press, kOpen}}},
        {L"Finch", invoke, S_OK, {{press, kCard}}},
        {L"App", invoke, S_OK, {{press, kNameHeader}}},
        // A disabled control does nothing.
        {L"Remove", invoke, kNotEnabled, {}},
        {L"Pinned",
         [](IRawElementProviderSimple* e) { return query<IToggleProvider>(e, kIidToggle)->Toggle(); },
         S_OK,
         {{press, kCheck}}},
        // Selecting what is selected already presses nothing; the row is not selected yet.
        {L"Name",
         [](IRawElementProviderSimple* e) { return query<ISelectionItemProvider>(e, kIidSelectionItem)->Select(); },
         S_OK,
         {}},
        {L"Apps table",
         [](IRawElementProviderSimple* e) {
             // The row spans both columns, so asking for column 1 gives the same row as column 0
             // would.
             Ref<IRawElementProviderSimple> row;
             query<IGridProvider>(e, kIidGrid)->GetItem(0, 1, row.put());
             return query<ISelectionItemProvider>(row.p, kIidSelectionItem)->Select();
         },
         S_OK,
         {{press, kRow}}},
        // The combo box is closed: collapsing it does nothing, expanding presses it.
        {L"Sort",
         [](IRawElementProviderSimple* e) { return query<IExpandCollapseProvider>(e, kIidExpandCollapse)->Collapse(); },
         S_OK,
         {}},
        {L"Sort",
         [](IRawElementProviderSimple* e) { return query<IExpandCollapseProvider>(e, kIidExpandCollapse)->Expand(); },
         S_OK,
         {{press, kSort}}},
        // Read-only values.
        {L"Search",
         [](IRawElementProviderSimple* e) { return query<IValueProvider>(e, kIidValue)->SetValue(L"x"); },
         kNotSupported,
         {}},
        {L"Downloading",
         [](IRawElementProviderSimple* e) { return query<IRangeValueProvider>(e, kIidRangeValue)->SetValue(1.0); },
         kNotSupported,
         {}},
        {L"Cancel",
         [](IRawElementProviderSimple* e) { return query<IRawElementProviderFragment>(e, kIidFragment)->SetFocus(); },
         S_OK,
         {{AccessRequest::Kind::Focus, kCancel}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
        // Empties the queue, so the requests counted below come from this case alone.
        bridge->take_requests();
        // The counter keeps running through the cases, so the difference is what counts. The
        // element is looked up after this point, which checks as well that navigating and reading
        // wake nothing.
        const int woken = wakes;
        Ref<IRawElementProviderSimple> element = find(c.name);
        ASSERT_NE(element.p, nullptr);
        EXPECT_EQ(c.act(element.p), c.result);
        const std::vector<AccessRequest> requests = bridge->take_requests();
        // Fatal when the sizes differ, as the loop below uses one index for both lists.
        ASSERT_EQ(requests.size(), c.requests.size());
        for (std::size_t i = 0; i < requests.size(); ++i) {
            EXPECT_EQ(requests[i].kind, c.requests[i].kind);
            EXPECT_EQ(requests[i].id, c.requests[i].id);
        }
        // One wake for each request queued; a call that queues nothing must leave the window
        // asleep.
        EXPECT_EQ(wakes - woken, int(requests.size()));
    }
}

TEST_F(Win32Uia, PatternsReadTheTree) {
    // Only what the role has: a check box is toggled, not invoked.
    Ref<IRawElementProviderSimple> check = find(L"Pinned");
    // The two ways to ask for a pattern must agree: QueryInterface refuses the interface, and
    // GetPatternProvider gives a null pointer with S_OK, because lacking a pattern is not an error
    // in UI Automation.
    EXPECT_EQ(query<IInvokeProvider>(check.p, kIidInvoke).p, nullptr);
    Ref<IUnknown> none;
    EXPECT_EQ(check->GetPatternProvider(UIA_InvokePatternId, none.put()), S_OK);
    EXPECT_EQ(none.p, nullptr);
    // Starts at the opposite of what is expected, so a call that leaves it untouched fails the
    // test. The other out values in this test start out wrong in the same way.
    ToggleState toggle = ToggleState::Off;
    EXPECT_EQ(query<IToggleProvider>(check.p, kIidToggle)->get_ToggleState(&toggle), S_OK);
    EXPECT_EQ(toggle, ToggleState::On);

    Ref<IRawElementProviderSimple> progress = find(L"Downloading");
    Ref<IRangeValueProvider> range = query<IRangeValueProvider>(progress.p, kIidRangeValue);
    double value = 0, maximum = 0;
    BOOL read_only = FALSE;
    range->get_Value(&value);
    range->get_Maximum(&maximum);
    range->get_IsReadOnly(&read_only);
    // The node holds a fraction and the provider a percentage: 0.4 is read as 40 out of 100. The
    // comparison has a tolerance because 0.4 has no exact float.
    EXPECT_NEAR(value, 40, 0.001);
    EXPECT_EQ(maximum, 100);
    EXPECT_TRUE(read_only);

    Ref<IRawElementProviderSimple> search = find(L"Search");
    // The caller owns the string it gets and frees it; SysFreeString accepts null, so a failed
    // call needs no separate path.
    BSTR text = nullptr;
    EXPECT_EQ(query<IValueProvider>(search.p, kIidValue)->get_Value(&text), S_OK);
    EXPECT_STREQ(text, L"fin");
    SysFreeString(text);

    Ref<IRawElementProviderSimple> item = find(L"Name");
    BOOL selected = FALSE;
    query<ISelectionItemProvider>(item.p, kIidSelectionItem)->get_IsSelected(&selected);
    EXPECT_TRUE(selected);
    // The combo box has an item below it in the tree, yet counts as collapsed: the state comes
    // from its expanded bit, which is not set, and not from its having children.
    ExpandCollapseState expand = ExpandCollapseState::Expanded;
    query<IExpandCollapseProvider>(find(L"Sort").p, kIidExpandCollapse)->get_ExpandCollapseState(&expand);
    EXPECT_EQ(expand, ExpandCollapseState::Collapsed);

    // The table: one row across both columns, under their headers.
    Ref<IRawElementProviderSimple> table = find(L"Apps table");
    Ref<IGridProvider> grid = query<IGridProvider>(table.p, kIidGrid);
    int rows = 0, columns = 0;
    grid->get_RowCount(&rows);
    grid->get_ColumnCount(&columns);
    // The table has three child nodes: the two column headers make the columns and are not counted
    // as rows, which leaves one row.
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(columns, 2);
    Ref<IRawElementProviderSimple> outside;
    // Indices start at 0, so with one row, row 1 is already outside the grid.
    EXPECT_EQ(grid->GetItem(1, 0, outside.put()), E_INVALIDARG);
    SAFEARRAY* headers = nullptr;
    ASSERT_EQ(query<ITableProvider>(table.p, kIidTable)->GetColumnHeaders(&headers), S_OK);
    // The upper bound is the last index and not a count: 1 means two headers.
    LONG last = -1;
    SafeArrayGetUBound(headers, 1, &last);
    EXPECT_EQ(last, 1);
    LONG first = 0;
    IUnknown* header = nullptr;
    // For an array of interface pointers this adds a reference of its own, released separately
    // below; destroying the array gives up just the references the array holds.
    SafeArrayGetElement(headers, &first, &header);
    Ref<IRawElementProviderSimple> header_element = query<IRawElementProviderSimple>(header, kIidSimple);
    EXPECT_EQ(text_of(Property(header_element.p, UIA_NamePropertyId).v), L"App");
    if (header) header->Release();
    SafeArrayDestroy(headers);

    Ref<IRawElementProviderSimple> first_row;
    grid->GetItem(0, 0, first_row.put());
    Ref<IGridItemProvider> grid_item = query<IGridItemProvider>(first_row.p, kIidGridItem);
    ASSERT_NE(grid_item.p, nullptr);
    int span = 0;
    grid_item->get_ColumnSpan(&span);
    EXPECT_EQ(span, 2);
    EXPECT_EQ(Property(first_row.p, UIA_ControlTypePropertyId).v.lVal, kDataItem);
    // A list's item is no grid item.
    EXPECT_EQ(query<IGridItemProvider>(find(L"Finch").p, kIidGridItem).p, nullptr);

    BOOL modal = FALSE;
    EXPECT_EQ(query<IWindowProvider>(find(L"Remove Finch?").p, kIidWindow)->get_IsModal(&modal), S_OK);
    EXPECT_TRUE(modal);
}

TEST_F(Win32Uia, AnElementWhoseNodeHasGoneSaysSo) {
    Ref<IRawElementProviderSimple> cancel = find(L"Cancel");
    // Taken while the node still exists and kept past its removal, as a client holding on to a
    // pattern would do.
    Ref<IInvokeProvider> invoke = query<IInvokeProvider>(cancel.p, kIidInvoke);
    ASSERT_NE(invoke.p, nullptr);

    AccessibleTree without_dialog = sample_tree();
    // The dialog group has the highest ids, so this removes the dialog and both of its buttons
    // together.
    std::erase_if(without_dialog.nodes, [](const AccessibleNode& n) { return n.id >= kDialog; });
    bridge->publish(without_dialog);
    // The HRESULT is what tells: the text would be empty for an unnamed node as well.
    EXPECT_EQ(Property(cancel.p, UIA_NamePropertyId).hr, kElementGone);
    EXPECT_EQ(invoke->Invoke(), kElementGone);
    // The element still hands out its interfaces after its node has gone; it is the calls made
    // through them that report the loss.
    Ref<IRawElementProviderFragment> fragment = query<IRawElementProviderFragment>(cancel.p, kIidFragment);
    Ref<IRawElementProviderFragment> parent;
    EXPECT_EQ(fragment->Navigate(NavigateDirection_Parent, parent.put()), kElementGone);
    EXPECT_EQ(parent.p, nullptr);
    UiaRect rect{};
    EXPECT_EQ(fragment->get_BoundingRectangle(&rect), kElementGone);
    // The refused Invoke above must not have queued a press for a node that is no longer there.
    EXPECT_TRUE(bridge->take_requests().empty());

    // Back in a later tree, the same id is the same element again.
    bridge->publish(sample_tree());
    // `cancel` is still the object found at the start. It answers again without a new lookup, so
    // an element stands for an id and not for one published tree.
    EXPECT_EQ(text_of(Property(cancel.p, UIA_NamePropertyId).v), L"Cancel");

    // Once the bridge has gone, so has every element, the root's tree included.
    bridge.reset();
    // The client's references keep the elements alive after the bridge, so a call must still
    // return, with an error, when there is no tree left to read.
    EXPECT_EQ(invoke->Invoke(), kElementGone);
    Ref<IRawElementProviderFragment> child;
    Ref<IRawElementProviderFragment> top = query<IRawElementProviderFragment>(root.p, kIidFragment);
    EXPECT_EQ(top->Navigate(NavigateDirection_FirstChild, child.put()), kElementGone);
}

// UI Automation's client API as uiautomationcore.dll exports it: Wine 8 implements
// these node functions but not the CUIAutomation COM class (its DllGetClassObject is a
// stub), so a client's calls go through them, the same core a COM client's go through.
// MinGW's uiautomationcoreapi.h cannot be compiled as C++: what is used is declared here.
DECLARE_HANDLE(HUIANODE);
// Passed by pointer to the library, which tells the kind of condition from this first field. The
// condition that is true for all nodes needs no further fields.
struct UiaCondition {
    int type;  // 0: true
};
// The library reads this by layout, so the order and the types of the fields must stay as they
// are.
struct UiaCacheRequest {
    UiaCondition* view;
    int scope;  // TreeScope_Element: 1
    PROPERTYID* properties;
    int property_count;
    PATTERNID* patterns;
    int pattern_count;
    int mode;  // AutomationElementMode_Full: 1
};

// Looks up the library's functions at run time. One that cannot be found stays null, so a test
// checks them before use. A Client must outlive its nodes: they keep a pointer to it and call
// node_release when they are destroyed.
class Client {
public:
    Client() : module_(LoadLibraryW(L"uiautomationcore.dll")) {
        look_up("UiaNodeFromHandle", node_from_handle);
        look_up("UiaNodeRelease", node_release);
        look_up("UiaGetPropertyValue", get_property_value);
        look_up("UiaNavigate", navigate);
        look_up("UiaHUiaNodeFromVariant", node_from_variant);
    }
    ~Client() {
        // The function pointers are not to be called after this, since the library may be unloaded
        // with its last reference.
        if (module_) FreeLibrary(module_);
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    HRESULT(WINAPI* node_from_handle)(HWND, HUIANODE*) = nullptr;
    BOOL(WINAPI* node_release)(HUIANODE) = nullptr;
    HRESULT(WINAPI* get_property_value)(HUIANODE, PROPERTYID, VARIANT*) = nullptr;
    HRESULT(WINAPI* navigate)
    (HUIANODE, NavigateDirection, UiaCondition*, UiaCacheRequest*, SAFEARRAY**, BSTR*) = nullptr;
    HRESULT(WINAPI* node_from_variant)(VARIANT*, HUIANODE*) = nullptr;

private:
    template <class Fn>
    void look_up(const char* name, Fn& out) {
        // `Fn` is deduced from the member passed in, so its declaration above is the one place
        // that fixes the signature. GetProcAddress gives null for a name the library does not
        // export.
        if (module_) out = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }
    HMODULE module_;
};

// A client's node, released with the object.
class Node {
public:
    // Takes over the reference in `node`; null is allowed and means that there is no such node.
    Node(const Client& client, HUIANODE node) : client_(&client), node_(node) {}
    Node(Node&& other) noexcept : client_(other.client_), node_(std::exchange(other.node_, nullptr)) {}
    Node& operator=(Node&& other) noexcept {
        // The old node goes to `other`, whose destructor releases it. The client pointer is left
        // alone, so both nodes must come from the same Client, as they do in find().
        std::swap(node_, other.node_);
        return *this;
    }
    ~Node() {
        if (node_) client_->node_release(node_);
    }
    HUIANODE get() const { return node_; }
    explicit operator bool() const { return node_ != nullptr; }

    // The caller clears `out`, also after a failure, which is why it is initialised first.
    HRESULT property(PROPERTYID id, VARIANT* out) const {
        VariantInit(out);
        return client_->get_property_value(node_, id, out);
    }
    std::wstring text(PROPERTYID id) const {
        VARIANT v;
        property(id, &v);
        std::wstring out = text_of(v);
        VariantClear(&v);
        return out;
    }
    LONG number(PROPERTYID id) const {
        VARIANT v;
        property(id, &v);
        // A truth value becomes 1 or 0, although VARIANT_TRUE itself is -1. That leaves -1 for a
        // property that is missing or of another type, so it cannot pass for false.
        const LONG out = v.vt == VT_I4 ? v.lVal : v.vt == VT_BOOL ? (v.boolVal ? 1 : 0) : -1;
        VariantClear(&v);
        return out;
    }
    // The node in that direction, as the client's core finds it.
    Node move(NavigateDirection direction) const {
        UiaCondition all{0};
        // Asks for the node itself with no properties or patterns fetched along with it; text()
        // and number() ask for theirs afterwards, one at a time.
        UiaCacheRequest request{&all, 1, nullptr, 0, nullptr, 0, 1};
        SAFEARRAY* data = nullptr;
        BSTR structure = nullptr;
        HUIANODE to = nullptr;
        // No node in that direction leaves `to` null, and the Node returned is then false, which
        // is what ends the loop in find().
        if (SUCCEEDED(client_->navigate(node_, direction, &all, &request, &data, &structure)) && data) {
            // The result is a two-dimensional array, and the node sits in its first cell.
            LONG at[2] = {0, 0};
            VARIANT v;
            VariantInit(&v);
            if (SUCCEEDED(SafeArrayGetElement(data, at, &v))) client_->node_from_variant(&v, &to);
            SafeArrayDestroy(data);  // `to` is the client's own reference now
        }
        // The structure text is not used, but it belongs to the caller and must be freed; null is
        // accepted.
        SysFreeString(structure);
        return Node(*client_, to);
    }
    // The first node below named `name`, walking down depth first.
    Node find(const std::wstring& name) const {
        for (Node child = move(NavigateDirection_FirstChild); child;
             child = child.move(NavigateDirection_NextSibling)) {
            if (child.text(UIA_NamePropertyId) == name) return child;
            // The children of a node are searched before its next sibling, the same order as in
            // the fixture's find_below, so both lookups give the card for "Finch".
            if (Node found = child.find(name)) return found;
        }
        return Node(*client_, nullptr);
    }

private:
    const Client* client_;
    HUIANODE node_;
};

// Wine 8 lacks UiaFind with property conditions (E_NOTIMPL) and UiaGetPatternProvider
// (an unimplemented stub that ends the program): a client finds nodes by navigating
// here, and the patterns are driven through the provider interfaces above.
TEST_F(Win32Uia, AClientFindsAndReadsTheTree) {
    // Declared before the nodes and so destroyed after them, as their destructors call into the
    // library.
    Client client;
    ASSERT_TRUE(client.node_from_handle && client.node_release && client.get_property_value && client.navigate &&
                client.node_from_variant);
    // No client asked yet: the window builds no tree.
    EXPECT_FALSE(bridge->wanted());
    // SetUp has published a tree and fetched the root by now, and neither counts as a client
    // asking.
    EXPECT_EQ(wakes, 0);
    HUIANODE handle = nullptr;
    ASSERT_EQ(client.node_from_handle(window, &handle), S_OK);
    // Takes over the reference that node_from_handle gave.
    const Node top(client, handle);
    // The window's WM_GETOBJECT reached the bridge: now it wants trees, and woke the window.
    EXPECT_TRUE(bridge->wanted());
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(top.text(UIA_NamePropertyId), L"Suite OV");

    struct Case {
        std::wstring name;
        CONTROLTYPEID type;
        std::wstring help;
        bool enabled;
    };
    const Case cases[] = {
        {L"Apps", kList, L"", true},         {L"Finch", kListItem, L"Installed", true},
        {L"Open", kButton, L"", true},       {L"Apps table", kDataGrid, L"", true},
        {L"Status", kHeaderItem, L"", true}, {L"Remove", kButton, L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        const Node node = top.find(c.name);
        ASSERT_TRUE(node);
        // A property that could not be read comes back as -1 and so cannot match a control type.
        EXPECT_EQ(node.number(UIA_ControlTypePropertyId), c.type);
        EXPECT_EQ(node.text(UIA_HelpTextPropertyId), c.help);
        EXPECT_EQ(node.number(UIA_IsEnabledPropertyId), c.enabled ? 1 : 0);
    }
    const Node open = top.find(L"Open");
    EXPECT_EQ(open.move(NavigateDirection_Parent).text(UIA_NamePropertyId), L"Finch");
    EXPECT_EQ(open.move(NavigateDirection_NextSibling).text(UIA_NamePropertyId), L"Pinned");
    // number() turns VARIANT_TRUE into 1, hence the plain 1 here.
    EXPECT_EQ(open.number(UIA_HasKeyboardFocusPropertyId), 1);

    // A node gone from the tree: the client is told its element is not available.
    const Node cancel = top.find(L"Cancel");
    ASSERT_TRUE(cancel);
    AccessibleTree without_dialog = sample_tree();
    std::erase_if(without_dialog.nodes, [](const AccessibleNode& n) { return n.id >= kDialog; });
    bridge->publish(without_dialog);
    // Windows passes the provider's UIA_E_ELEMENTNOTAVAILABLE on; Wine 8 answers with
    // the reserved "not supported" value (a VT_UNKNOWN) instead. Either way, no name.
    VARIANT name;
    // property() is used in place of text() because the HRESULT and the variant's type are what is
    // checked.
    const HRESULT hr = cancel.property(UIA_NamePropertyId, &name);
    EXPECT_TRUE(hr == kElementGone || (hr == S_OK && name.vt == VT_UNKNOWN)) << std::hex << hr << " " << name.vt;
    VariantClear(&name);
    // The search starts again at the root and sees the tree published last, in which the dialog is
    // gone too.
    EXPECT_FALSE(top.find(L"Cancel"));
}

// What raise_events raised, through stand-ins for uiautomationcore's entry points.
struct Raised {
    // Comparison covers all fields, so an expected entry that leaves out the last ones also
    // demands that they are 0 and empty.
    char kind;                // 'e'vent, 'p'roperty change, 's'tructure change, 'n'otification
    int what;                 // the event, property or kind of structure change
    std::uint32_t on;         // the element's node; 0: the fragment root
    std::uint32_t about = 0;  // a structure change's element, from its runtime id
    std::string text = {};    // a notification's
    bool operator==(const Raised&) const = default;
};
// GoogleTest finds this by its name and argument type and uses it to print the entries when a
// comparison fails.
void PrintTo(const Raised& r, std::ostream* out) {
    *out << r.kind << ' ' << r.what << " on " << r.on << " about " << r.about << ' ' << r.text;
}

std::vector<Raised>& raised() {
    static std::vector<Raised> list;  // the stand-ins are plain functions
    return list;
}

// Reads the id back from the automation id's decimal text. An element that gives no string there
// counts as 0, which is how the root appears in the expected lists.
std::uint32_t node_of(IRawElementProviderSimple* element) {
    Property id(element, UIA_AutomationIdPropertyId);
    return id.v.vt == VT_BSTR ? std::uint32_t(std::stoul(text_of(id.v))) : 0;
}

HRESULT WINAPI raised_event(IRawElementProviderSimple* element, EVENTID id) {
    raised().push_back({'e', id, node_of(element)});
    return S_OK;
}
HRESULT WINAPI raised_property(IRawElementProviderSimple* element, PROPERTYID id, VARIANT, VARIANT) {
    // The old and new values are not recorded: the cases check which property of which node was
    // told, not what it was said to be.
    raised().push_back({'p', id, node_of(element)});
    return S_OK;
}
HRESULT WINAPI raised_structure(IRawElementProviderSimple* element, StructureChange change, int* id, int length) {
    // A runtime id of two parts is the window's part followed by the node's id, so the second is
    // kept; an id of another length is recorded as 0.
    raised().push_back({'s', int(change), node_of(element), length == 2 ? std::uint32_t(id[1]) : 0});
    return S_OK;
}
HRESULT WINAPI raised_notification(IRawElementProviderSimple* element, int, int, BSTR text, BSTR) {
    const std::wstring wide(text);
    raised().push_back({'n', 0, node_of(element), 0, std::string(wide.begin(), wide.end())});
    return S_OK;
}

TEST(Win32UiaEvents, OnlyWhatChangedIsTold) {
    win32::ComScope com;
    // Changes one node in a fresh copy of the sample tree, so a case differs from it by just that
    // edit. An id that is not in the tree changes nothing.
    const auto with = [](std::uint32_t id, auto change) {
        AccessibleTree tree = sample_tree();
        for (AccessibleNode& node : tree.nodes)
            if (node.id == id) change(node);
        return tree;
    };
    const auto without = [](std::uint32_t from) {
        AccessibleTree tree = sample_tree();
        // Removes one group of ten ids: from 30 it takes 30 to 39, which covers the dialog and its
        // two buttons.
        std::erase_if(tree.nodes, [&](const AccessibleNode& n) { return n.id >= from && n.id < from + 10; });
        return tree;
    };
    const auto adding = [](std::vector<AccessibleNode> nodes) {
        AccessibleTree tree = sample_tree();
        // New nodes go to the end of the list, after the existing siblings under their parent; the
        // ids used with this, 40, 50 and 51, are free in the sample tree.
        tree.nodes.insert(tree.nodes.end(), nodes.begin(), nodes.end());
        return tree;
    };
    const AccessibleNode toast{.id = 40, .role = AccessRole::Notification, .name = "Finch is installed"};
    // Focus goes from Open to Pinned. Open is taken out and put back at the end without its
    // focused bit, which also loses its bounds and changes its place among its siblings; the case
    // that uses this tree expects the focus event and nothing else.
    AccessibleTree moved_focus = with(kCheck, [](AccessibleNode& n) { n.states |= st::kFocused; });
    std::erase_if(moved_focus.nodes, [](const AccessibleNode& n) { return n.id == kOpen; });
    moved_focus.nodes.push_back(
        {.id = kOpen, .parent = kCard, .role = AccessRole::Button, .name = "Open", .states = st::kFocusable});
    // The same move of focus, but in a window that is not active, where no event is expected.
    AccessibleTree away = moved_focus;
    away.window_active = false;

    struct Case {
        const char* what;
        AccessibleTree before, after;
        // Compared in order as well as in content: a selected row, for instance, must raise its
        // property change before the selection event.
        std::vector<Raised> expected;
        bool notifications = true;  // whether the system has UiaRaiseNotificationEvent
    };
    // The kinds of structure change as the cases use them: 0 is raised on the new node itself, 1
    // on the parent with the node that went in `about`, and 2 on the parent when several children
    // came at once. The dialog brings two buttons with it and is still told as one addition,
    // followed by the event for an opened window.
    const Case cases[] = {
        {"nothing changed", sample_tree(), sample_tree(), {}},
        {"the keyboard moved", sample_tree(), moved_focus, {{'e', kFocusChanged, kCheck}}},
        {"the keyboard moved in a window without it", sample_tree(), away, {}},
        {"renamed",
         sample_tree(),
         with(kCard, [](AccessibleNode& n) { n.name = "Finch 2"; }),
         {{'p', UIA_NamePropertyId, kCard}}},
        {"described anew",
         sample_tree(),
         with(kCard, [](AccessibleNode& n) { n.description = "Update available"; }),
         {{'p', UIA_HelpTextPropertyId, kCard}}},
        {"unchecked",
         sample_tree(),
         with(kCheck, [](AccessibleNode& n) { n.states &= ~st::kChecked; }),
         {{'p', UIA_ToggleToggleStatePropertyId, kCheck}}},
        {"opened",
         sample_tree(),
         with(kSort, [](AccessibleNode& n) { n.states |= st::kExpanded; }),
         {{'p', UIA_ExpandCollapseExpandCollapseStatePropertyId, kSort}}},
        {"selected",
         sample_tree(),
         with(kRow, [](AccessibleNode& n) { n.states |= st::kSelected; }),
         {{'p', UIA_SelectionItemIsSelectedPropertyId, kRow}, {'e', kElementSelected, kRow}}},
        {"enabled",
         sample_tree(),
         with(kRemove, [](AccessibleNode& n) { n.states &= ~st::kDisabled; }),
         {{'p', UIA_IsEnabledPropertyId, kRemove}}},
        {"progressed",
         sample_tree(),
         with(kProgress, [](AccessibleNode& n) { n.value = 0.5f; }),
         {{'p', UIA_RangeValueValuePropertyId, kProgress}}},
        {"typed",
         sample_tree(),
         with(kSearch, [](AccessibleNode& n) { n.text = "finc"; }),
         {{'p', UIA_ValueValuePropertyId, kSearch}}},
        // A subtree that goes is told once, on the parent it left.
        {"the dialog closed", sample_tree(), without(kDialog), {{'s', 1, 0, kDialog}}},
        {"the dialog opened",
         without(kDialog),
         sample_tree(),
         {{'s', 0, kDialog, kDialog}, {'e', kWindowOpened, kDialog}}},
        {"two items came",
         sample_tree(),
         adding({{.id = 50, .parent = kAppList, .role = AccessRole::ListItem, .name = "Tern"},
                 {.id = 51, .parent = kAppList, .role = AccessRole::ListItem, .name = "Heron"}}),
         {{'s', 2, kAppList, kAppList}}},
        {"a toast", sample_tree(), adding({toast}), {{'s', 0, 40, 40}, {'n', 0, 40, 0, "Finch is installed"}}},
        {"a toast before notifications",
         sample_tree(),
         adding({toast}),
         {{'s', 0, 40, 40}, {'e', kLiveRegionChanged, 40}},
         false},
        {"a toast still shown", adding({toast}), adding({toast}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own shared state and root, so nothing is carried over from the case
        // before.
        auto shared = std::make_shared<Shared>();
        shared->root = make_root(shared);
        // raise_events is given these in place of the system's entry points, so the events end up
        // in raised() and reach no client.
        shared->api.raise_automation_event = raised_event;
        shared->api.raise_property_changed_event = raised_property;
        shared->api.raise_structure_changed_event = raised_structure;
        // Null stands for a system without notifications; the toast is then told as a changed live
        // region, which carries no text of its own.
        shared->api.raise_notification_event = c.notifications ? raised_notification : nullptr;
        const Snapshot before = make_snapshot(c.before);
        shared->snapshot = make_snapshot(c.after);
        raised().clear();
        raise_events(shared, before, shared->snapshot);
        EXPECT_EQ(raised(), c.expected);
        // Gives up the reference that make_root returned, and clears the pointer so that nothing
        // uses the root through the shared state afterwards.
        shared->root->Release();
        shared->root = nullptr;
    }
}

}  // namespace
}  // namespace ov::platform

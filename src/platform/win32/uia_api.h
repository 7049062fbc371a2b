/*
 * Declares the binary contract between the provider and UI Automation: numeric ids, interface
 * layouts, interface GUIDs and a table of entry points found at run time. The numbers and the
 * method order must match what the system uses, because the compiler cannot check them against the
 * DLL. An Api object loads the DLL and fills the table in its constructor, and code that raises
 * events tests a pointer before calling through it. The pointers hold only as long as that object
 * lives.
 */
#pragma once
// What the UI Automation provider needs of uiautomationcore.dll and of its interfaces.
// MinGW-w64's headers declare the element interfaces but none of the pattern
// interfaces, control types, events or newer entry points, and it has no import
// library for the DLL: those are declared here from Microsoft's documentation (inside
// our namespace, so that a later MinGW declaring them too cannot clash), and the entry
// points are looked up at run time, each optional.

#include "platform/win32/os.h"

#include <ole2.h>
// Not <uiautomation.h>: its uiautomationcoreapi.h names a parameter `new`, which is no
// C++. What this code needs of that header is declared below.
#include <uiautomationclient.h>
#include <uiautomationcore.h>

namespace ov::platform::win32::uia {

// Leads a runtime id that is only unique within the window; UI Automation puts the window's own
// part in its place. Node 7 is told as {3, 7}.
inline constexpr int kAppendRuntimeId = 3;  // UiaAppendRuntimeId
// Arrives as the object id in WM_GETOBJECT when UI Automation asks a window for its provider.
inline constexpr LONG kRootObjectId = -25;  // UiaRootObjectId

// Control types.
inline constexpr CONTROLTYPEID kButton = 50000;
// The ids are fixed by UI Automation and not consecutive here, so a new one needs its published
// value, not the next free number.
inline constexpr CONTROLTYPEID kCheckBox = 50002;
inline constexpr CONTROLTYPEID kComboBox = 50003;
inline constexpr CONTROLTYPEID kEdit = 50004;
inline constexpr CONTROLTYPEID kHyperlink = 50005;
inline constexpr CONTROLTYPEID kListItem = 50007;
inline constexpr CONTROLTYPEID kList = 50008;
inline constexpr CONTROLTYPEID kMenu = 50009;
inline constexpr CONTROLTYPEID kMenuItem = 50011;
inline constexpr CONTROLTYPEID kProgressBar = 50012;
inline constexpr CONTROLTYPEID kRadioButton = 50013;
inline constexpr CONTROLTYPEID kText = 50020;
inline constexpr CONTROLTYPEID kDataGrid = 50028;
inline constexpr CONTROLTYPEID kDataItem = 50029;
inline constexpr CONTROLTYPEID kWindow = 50032;
inline constexpr CONTROLTYPEID kHeaderItem = 50035;

// Events.
inline constexpr EVENTID kStructureChanged = 20002;
inline constexpr EVENTID kFocusChanged = 20005;
inline constexpr EVENTID kElementSelected = 20012;
inline constexpr EVENTID kWindowOpened = 20016;
// Also stands in for a notification when raise_notification_event is null.
inline constexpr EVENTID kLiveRegionChanged = 20024;

// Errors, as HRESULTs.
inline constexpr HRESULT kElementGone = HRESULT(0x80040201);       // UIA_E_ELEMENTNOTAVAILABLE
// These values exceed the largest positive HRESULT, so the cast makes them negative, which is what
// FAILED() tests.
inline constexpr HRESULT kNotEnabled = HRESULT(0x80040200);        // UIA_E_ELEMENTNOTENABLED
inline constexpr HRESULT kNotSupported = HRESULT(0x80040204);      // UIA_E_NOTSUPPORTED
inline constexpr HRESULT kInvalidOperation = HRESULT(0x80131509);  // UIA_E_INVALIDOPERATION

// Enumerations, as their values.
enum class StructureChange : int { ChildAdded = 0, ChildRemoved = 1, ChildrenInvalidated = 2 };
// UI Automation also has an indeterminate state, 2, which this type leaves out; raise_states only
// ever tells of a change between these two.
enum class ToggleState : int { Off = 0, On = 1 };
// The underlying int keeps the size of the C enumeration, as these types cross the COM boundary
// through pointers.
enum class ExpandCollapseState : int { Collapsed = 0, Expanded = 1 };
enum class RowOrColumnMajor : int { RowMajor = 0 };
enum class WindowVisualState : int { Normal = 0 };
enum class WindowInteractionState : int { ReadyForUserInteraction = 2 };
// The strongest live setting, above off (0) and polite (1).
inline constexpr int kLiveAssertive = 2;
inline constexpr int kNotificationOther = 4;                // NotificationKind_Other
inline constexpr int kNotificationImportantMostRecent = 1;  // NotificationProcessing_ImportantMostRecent

// The pattern interfaces, in their vtable order.
struct IInvokeProvider : IUnknown {
    // COM calls by slot number, not by name: IUnknown fills the first three, so this is the
    // fourth. In all these interfaces, moving, inserting or dropping a method would send clients
    // to the wrong one.
    virtual HRESULT STDMETHODCALLTYPE Invoke() = 0;
};
struct IToggleProvider : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Toggle() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ToggleState(ToggleState* out) = 0;
};
struct ISelectionItemProvider : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Select() = 0;
    virtual HRESULT STDMETHODCALLTYPE AddToSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveFromSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsSelected(BOOL* out) = 0;
    // By COM rules a returned interface carries a reference that the caller releases, so the
    // implementation must add one.
    virtual HRESULT STDMETHODCALLTYPE get_SelectionContainer(IRawElementProviderSimple** out) = 0;
};
struct IExpandCollapseProvider : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Expand() = 0;
    virtual HRESULT STDMETHODCALLTYPE Collapse() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ExpandCollapseState(ExpandCollapseState* out) = 0;
};
struct IRangeValueProvider : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetValue(double value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Value(double* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* out) = 0;
    // Maximum comes before Minimum; swapping them would still compile, as the signatures are
    // alike.
    virtual HRESULT STDMETHODCALLTYPE get_Maximum(double* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Minimum(double* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_LargeChange(double* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SmallChange(double* out) = 0;
};
struct IValueProvider : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR value) = 0;
    // The caller frees the string, so each call must hand out a newly allocated BSTR.
    virtual HRESULT STDMETHODCALLTYPE get_Value(BSTR* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* out) = 0;
};
struct IGridProvider : IUnknown {
    // Rows and columns count from zero.
    virtual HRESULT STDMETHODCALLTYPE GetItem(int row, int column, IRawElementProviderSimple** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RowCount(int* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ColumnCount(int* out) = 0;
};
struct IGridItemProvider : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Row(int* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Column(int* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RowSpan(int* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ColumnSpan(int* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ContainingGrid(IRawElementProviderSimple** out) = 0;
};
struct ITableProvider : IUnknown {
    // The caller destroys the array, so it must not be shared or kept.
    virtual HRESULT STDMETHODCALLTYPE GetRowHeaders(SAFEARRAY** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetColumnHeaders(SAFEARRAY** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RowOrColumnMajor(RowOrColumnMajor* out) = 0;
};
struct ITableItemProvider : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetRowHeaderItems(SAFEARRAY** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetColumnHeaderItems(SAFEARRAY** out) = 0;
};
struct IWindowProvider : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetVisualState(WindowVisualState state) = 0;
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
    // Reports through out whether the window became idle within the time; the HRESULT only tells
    // whether the call itself worked.
    virtual HRESULT STDMETHODCALLTYPE WaitForInputIdle(int milliseconds, BOOL* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanMaximize(BOOL* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanMinimize(BOOL* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsModal(BOOL* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_WindowVisualState(WindowVisualState* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_WindowInteractionState(WindowInteractionState* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsTopmost(BOOL* out) = 0;
};

// QueryInterface identifies an interface by these values alone. The first three belong to element
// interfaces from the Windows headers; the others pair with the structs above, and a mismatched
// pair would hand a client the wrong vtable.
inline constexpr GUID kIidSimple = {0xd6dd68d1, 0x86fd, 0x4332, {0x86, 0x66, 0x9a, 0xbe, 0xde, 0xa2, 0xd2, 0x4c}};
inline constexpr GUID kIidFragment = {0xf7063da8, 0x8359, 0x439c, {0x92, 0x97, 0xbb, 0xc5, 0x29, 0x9a, 0x7d, 0x87}};
inline constexpr GUID kIidFragmentRoot = {0x620ce2a5, 0xab8f, 0x40a9, {0x86, 0xcb, 0xde, 0x3c, 0x75, 0x59, 0x9b, 0x58}};
inline constexpr GUID kIidInvoke = {0x54fcb24b, 0xe18e, 0x47a2, {0xb4, 0xd3, 0xec, 0xcb, 0xe7, 0x75, 0x99, 0xa2}};
inline constexpr GUID kIidToggle = {0x56d00bd0, 0xc4f4, 0x433c, {0xa8, 0x36, 0x1a, 0x52, 0xa5, 0x7e, 0x08, 0x92}};
inline constexpr GUID kIidSelectionItem = {
    0x2acad808, 0xb2d4, 0x452d, {0xa4, 0x07, 0x91, 0xff, 0x1a, 0xd1, 0x67, 0xb2}};
inline constexpr GUID kIidExpandCollapse = {
    0xd847d3a5, 0xcab0, 0x4a98, {0x8c, 0x32, 0xec, 0xb4, 0x5c, 0x59, 0xad, 0x24}};
inline constexpr GUID kIidRangeValue = {0x36dc7aef, 0x33e6, 0x4691, {0xaf, 0xe1, 0x2b, 0xe7, 0x27, 0x4b, 0x3d, 0x33}};
inline constexpr GUID kIidValue = {0xc7935180, 0x6fb3, 0x4201, {0xb1, 0x74, 0x7d, 0xf7, 0x3a, 0xdb, 0xf6, 0x4a}};
inline constexpr GUID kIidGrid = {0xb17d6187, 0x0907, 0x464b, {0xa1, 0x68, 0x0e, 0xf1, 0x7a, 0x15, 0x72, 0xb1}};
inline constexpr GUID kIidGridItem = {0xd02541f1, 0xfb81, 0x4d64, {0xae, 0x32, 0xf5, 0x20, 0xf8, 0xa6, 0xdb, 0xd1}};
inline constexpr GUID kIidTable = {0x9c860395, 0x97b3, 0x490a, {0xb5, 0x2a, 0x85, 0x8c, 0xc2, 0x2a, 0xf1, 0x66}};
inline constexpr GUID kIidTableItem = {0xb9734fa6, 0x771f, 0x4d78, {0x9c, 0x90, 0x25, 0x17, 0x99, 0x93, 0x49, 0xcd}};
inline constexpr GUID kIidWindow = {0x987df77b, 0xdb06, 0x4d77, {0x8f, 0x8a, 0x86, 0xa9, 0xc3, 0xbb, 0x90, 0xb9}};

// uiautomationcore.dll's entry points, each null where the system lacks it (Wine lacks
// some; notifications came with Windows 10 1709). The DLL stays loaded while this lives.
class Api {
public:
    Api();
    ~Api();
    // A copy would free the same module a second time, though it was loaded only once.
    Api(const Api&) = delete;
    Api& operator=(const Api&) = delete;

    // The calling convention and parameter types must match the DLL exactly, since look_up casts
    // without a check.
    LRESULT(WINAPI* return_raw_element_provider)(HWND, WPARAM, LPARAM, IRawElementProviderSimple*) = nullptr;
    HRESULT(WINAPI* host_provider_from_hwnd)(HWND, IRawElementProviderSimple**) = nullptr;
    HRESULT(WINAPI* raise_automation_event)(IRawElementProviderSimple*, EVENTID) = nullptr;
    // The values are passed by value but stay the caller's: Raiser::property clears both after the
    // call, even when the pointer is null.
    HRESULT(WINAPI* raise_property_changed_event)(IRawElementProviderSimple*, PROPERTYID, VARIANT, VARIANT) = nullptr;
    // The last two parameters are a runtime id and its length: {3, 7} with 2 for node 7, or null
    // with 0 for the window itself.
    HRESULT(WINAPI* raise_structure_changed_event)(IRawElementProviderSimple*, StructureChange, int*, int) = nullptr;
    // The integers are the kind and then the processing, easily swapped as both are plain int. The
    // strings are the text to read and an activity id, and the caller frees them.
    HRESULT(WINAPI* raise_notification_event)(IRawElementProviderSimple*, int, int, BSTR, BSTR) = nullptr;
    // Call it through listening(), which copes with a null pointer.
    BOOL(WINAPI* clients_are_listening)() = nullptr;
    HRESULT(WINAPI* disconnect_provider)(IRawElementProviderSimple*) = nullptr;

    // Whether any client is subscribed to events; without the entry point, assumed so.
    bool listening() const { return !clients_are_listening || clients_are_listening(); }

private:
    // Null when the DLL did not load; the destructor then has nothing to free.
    HMODULE module_ = nullptr;
};

}  // namespace ov::platform::win32::uia

// Roles as UI Automation control types and patterns.
#include "platform/win32/uia_roles.h"

namespace ov::platform::win32::uia {
namespace {

// Turns a toolkit role into the control type and the control patterns a UI Automation client sees.
// The control type follows from the role alone, while has_pattern also asks parent_role where the
// node's place matters. Both only read their arguments and keep no state, so the snapshot must not
// change while has_pattern runs. A top-level node has parent id 0, which find never holds, and so
// counts as inside a Window.
AccessRole parent_role(const Snapshot& snapshot, const AccessibleNode& node) {
    const AccessibleNode* parent = snapshot.find(snapshot.parent_of(node));
    return parent ? parent->role : AccessRole::Window;
}

}  // namespace

CONTROLTYPEID control_type(AccessRole role) {
    switch (role) {
        case AccessRole::Window: return kWindow;
        case AccessRole::Button: return kButton;
        case AccessRole::Link: return kHyperlink;
        case AccessRole::CheckBox: return kCheckBox;
        case AccessRole::RadioButton: return kRadioButton;
        case AccessRole::ComboBox: return kComboBox;
        case AccessRole::Menu: return kMenu;
        case AccessRole::MenuItem: return kMenuItem;
        case AccessRole::List: return kList;
        case AccessRole::ListItem: return kListItem;
        // Rows without cells: a data grid of data items reads better than a table.
        case AccessRole::Table: return kDataGrid;
        case AccessRole::Row: return kDataItem;
        case AccessRole::ColumnHeader: return kHeaderItem;
        case AccessRole::Entry: return kEdit;
        case AccessRole::ProgressBar: return kProgressBar;
        // Shares its type with Window, yet of the two only Dialog answers the window pattern.
        case AccessRole::Dialog: return kWindow;
        case AccessRole::Notification: return kText;
    }
    // The switch has no default, so a value outside its cases ends up here as a button.
    return kButton;
}

bool has_pattern(const Snapshot& snapshot, const AccessibleNode& node, PATTERNID pattern) {
    const AccessRole role = node.role;
    switch (pattern) {
        case UIA_InvokePatternId:
            return role == AccessRole::Button || role == AccessRole::Link || role == AccessRole::MenuItem ||
                   role == AccessRole::ListItem || role == AccessRole::Row || role == AccessRole::ColumnHeader;
        case UIA_TogglePatternId: return role == AccessRole::CheckBox;
        case UIA_SelectionItemPatternId:
            // A menu item under a ComboBox is a choice and answers both Invoke and SelectionItem;
            // under a Menu it answers Invoke alone.
            return role == AccessRole::RadioButton || role == AccessRole::ListItem || role == AccessRole::Row ||
                   (role == AccessRole::MenuItem && parent_role(snapshot, node) == AccessRole::ComboBox);
        case UIA_ExpandCollapsePatternId: return role == AccessRole::ComboBox || role == AccessRole::Menu;
        case UIA_RangeValuePatternId: return role == AccessRole::ProgressBar;
        case UIA_ValuePatternId: return role == AccessRole::Entry;
        case UIA_GridPatternId:
        case UIA_TablePatternId: return role == AccessRole::Table;
        case UIA_GridItemPatternId:
        // A row under a List still answers Invoke and SelectionItem, but neither of these two.
        case UIA_TableItemPatternId: return role == AccessRole::Row && parent_role(snapshot, node) == AccessRole::Table;
        case UIA_WindowPatternId: return role == AccessRole::Dialog;
        default: return false;
    }
}

}  // namespace ov::platform::win32::uia

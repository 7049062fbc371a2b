#pragma once
// What each role of the toolkit's tree is to UI Automation: its control type and the
// control patterns it answers.

#include "platform/win32/uia_shared.h"

namespace ov::platform::win32::uia {

CONTROLTYPEID control_type(AccessRole role);
// Whether the node answers the pattern; some depend on where the node sits (a row in a
// table is a grid item, a menu item in a combo box a selection item).
bool has_pattern(const Snapshot& snapshot, const AccessibleNode& node, PATTERNID pattern);

}  // namespace ov::platform::win32::uia

#pragma once
// The launcher's window as a UI Automation fragment root: the element the system's
// provider for the window hands over to, holding the toolkit's tree.

#include <memory>

#include "platform/win32/uia_shared.h"

namespace ov::platform::win32::uia {

// A new root for the shared tree, its one reference the caller's; null where memory ran out.
IRawElementProviderFragmentRoot* make_root(std::shared_ptr<Shared> shared);

// The root of the AccessBridge on `window`, with a reference for the caller; null if the
// window has none. What the tests walk, as a client's calls would.
IRawElementProviderFragmentRoot* bridge_root(HWND window);

}  // namespace ov::platform::win32::uia

#pragma once
// UI Automation events for what changed from one published tree to the next, raised on
// the window's thread after the new tree is in place (a client may ask about it at once).

#include <memory>

#include "platform/win32/uia_shared.h"

namespace ov::platform::win32::uia {

// Only for clients that listen; the caller checks. Takes no lock while raising: `after`
// is the shared snapshot, which only the caller's thread changes.
void raise_events(const std::shared_ptr<Shared>& shared, const Snapshot& before, const Snapshot& after);

}  // namespace ov::platform::win32::uia

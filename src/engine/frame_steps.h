#pragma once
// The steps of a frame that do not draw.

#include <chrono>

namespace ov {

struct LauncherApp;

inline constexpr std::chrono::milliseconds kBusyRepaint{50};
inline constexpr std::chrono::milliseconds kIdleRepaint{30000};
// A save that failed is tried again after this long.
inline constexpr std::chrono::seconds kSaveAgainAfter{3};

// Before drawing: language, the update schedule, the check indicator and the job queue.
void advance_frame(LauncherApp& app);
// Escape closes the picture viewer first, then the details drawer.
void close_on_escape(LauncherApp& app);
// After the actions: writes the changed files and returns when to paint again (by the
// next try of a save that failed at the latest).
std::chrono::milliseconds finish_frame(LauncherApp& app);

}  // namespace ov

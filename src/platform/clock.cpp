// The same clocks on every system: std::chrono reads them.
#include "platform/clock.h"

namespace ov::platform {

Instant monotonic_now() { return std::chrono::steady_clock::now(); }

std::int64_t wall_seconds() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::floor<std::chrono::seconds>(since).count();
}

}  // namespace ov::platform

#pragma once
// Monotonic and wall-clock time.

#include <chrono>
#include <cstdint>
#include <functional>

namespace ov::platform {

using Instant = std::chrono::steady_clock::time_point;

Instant monotonic_now();
// Seconds since 1970-01-01 00:00 UTC, negative when the clock reads earlier.
std::int64_t wall_seconds();

// The clocks the launcher reads; tests replace them to control time.
struct Clock {
    std::function<Instant()> monotonic = monotonic_now;
    std::function<std::int64_t()> wall = wall_seconds;
};

}  // namespace ov::platform

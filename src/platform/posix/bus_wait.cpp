/*
 * Lets a thread that owns bus connections sleep in poll(): Wakeup gives it a descriptor that
 * another thread can make readable, poll_timeout() turns sd-bus deadlines into a timeout, and
 * drain() processes messages until none is left.
 */
#include "platform/posix/bus_wait.h"

#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace ov::platform {

Wakeup::Wakeup() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

Wakeup::~Wakeup() {
    if (fd_ >= 0) close(fd_);
}

void Wakeup::poke() const {
    const std::uint64_t one = 1;
    // If the counter is full the write fails, but the descriptor is readable already.
    [[maybe_unused]] const auto n = write(fd_, &one, sizeof one);
}

void Wakeup::clear() const {
    std::uint64_t count = 0;
    [[maybe_unused]] const auto n = read(fd_, &count, sizeof count);
}

int poll_timeout(std::initializer_list<sd_bus*> buses) {
    std::uint64_t soonest = UINT64_MAX;
    for (sd_bus* bus : buses) {
        std::uint64_t until = 0;
        if (bus && sd_bus_get_timeout(bus, &until) > 0) soonest = std::min(soonest, until);
    }
    if (soonest == UINT64_MAX) return -1;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t at = std::uint64_t(now.tv_sec) * 1000000u + std::uint64_t(now.tv_nsec) / 1000u;
    // Rounds up, so 1 µs left gives 1 ms and poll() does not return before the deadline. The cap
    // keeps the result within int.
    return soonest <= at ? 0 : int(std::min<std::uint64_t>((soonest - at + 999) / 1000, 1u << 30));
}

bool drain(sd_bus* bus) {
    for (;;) {
        const int r = sd_bus_process(bus, nullptr);
        if (r < 0) return false;
        if (r == 0) return true;
    }
}

}  // namespace ov::platform

#pragma once
// Runs the real launcher under xvfb-run in screenshot mode and waits for it to end.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "platform/process.h"

namespace ov::test {

// The exit status, or an error text when it could not be started or polled, or did
// not close by itself within `limit` (it is stopped then).
inline Result<platform::ExitStatus> run_screenshot(const std::filesystem::path& shot, const std::string& screen,
                                                   std::chrono::minutes limit) {
    auto child = platform::Child::start(
        "xvfb-run", {"-a", "-s", "-screen 0 " + screen, SUITEOV_BINARY, "--screenshot", shot.string()});
    if (!child) return Error{child.error()};
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < give_up) {
        auto polled = child->poll();
        if (!polled) return Error{polled.error()};
        if (*polled) return **polled;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    child->terminate();
    return Error{"the program did not close by itself"};
}

}  // namespace ov::test

// The system's contrast and motion settings: a variable first (tests and pictures),
// then what the desktop session says.
#include "platform/desktop.h"
#include "platform/environment.h"

namespace ov::platform {
namespace {

std::optional<bool> chosen(const char* variable, std::string_view yes, std::string_view no) {
    const auto choice = env(variable);
    if (choice == yes) return true;
    if (choice == no) return false;
    return std::nullopt;
}

}  // namespace

bool system_high_contrast(const DesktopSession* session) {
    if (const auto choice = chosen("SUITEOV_SYSTEM_CONTRAST", "high", "normal")) return *choice;
    return session && session->prefers_high_contrast().value_or(false);
}

bool system_reduces_motion(const DesktopSession* session) {
    if (const auto choice = chosen("SUITEOV_SYSTEM_MOTION", "reduce", "full")) return *choice;
    return session && session->prefers_reduced_motion().value_or(false);
}

}  // namespace ov::platform

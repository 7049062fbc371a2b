// The desktop's light/dark preference, read without blocking: the variables, then
// what the session bus last said.
#include <string>

#include "platform/desktop.h"
#include "platform/environment.h"

namespace ov::platform {

std::optional<bool> system_prefers_dark(const DesktopSession* session) {
    // An explicit choice, mainly for tests and screenshots.
    if (const auto choice = env("SUITEOV_SYSTEM_THEME")) {
        if (*choice == "dark") return true;
        if (*choice == "light") return false;
    }
    // GTK's theme override, e.g. "Adwaita:dark".
    if (const auto gtk = env("GTK_THEME"); gtk && gtk->ends_with(":dark")) return true;
    return session ? session->prefers_dark() : std::nullopt;
}

}  // namespace ov::platform

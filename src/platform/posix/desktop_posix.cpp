// POSIX desktop services: web addresses, the login item's XDG autostart entry, and the
// light/dark preference, read without blocking: the variables, then what the session
// bus last said.
#include <string>

#include "platform/desktop.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/posix/common.h"
#include "platform/process.h"

namespace ov::platform {
namespace {

using posix::desktop_exec_quote;
using posix::xdg_folder;

fs::path autostart_entry() { return xdg_folder("XDG_CONFIG_HOME", ".config") / "autostart" / "suite-ov.desktop"; }

}  // namespace

Status open_url(const std::string& url) { return start_detached("xdg-open", {url}); }

Status set_login_item(bool enable) {
    const fs::path entry = autostart_entry();
    if (!enable) {
        std::error_code ec;
        fs::remove(entry, ec);
        if (ec) return Error{ec.message()};
        return {};
    }
    auto program = executable_path();
    if (!program) return Error{program.error()};
    const std::string path = program->string();
    if (path.find_first_of("\r\n") != std::string::npos)
        return Error{"the program path cannot be written to a desktop entry"};
    const std::string text =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Suite OV\n"
        "Icon=suite-ov-launcher\n"
        "Exec=" +
        desktop_exec_quote(path) +
        "\n"
        "X-GNOME-Autostart-enabled=true\n";
    return replace_file(entry, text);
}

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

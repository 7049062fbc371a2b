#pragma once
// The user's desktop: web addresses, the login item, and the desktop session with its
// notifications, light/dark, contrast and motion preferences and the second start.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/result.h"

namespace ov::platform {

namespace fs = std::filesystem;

// ---- Web addresses ---------------------------------------------------------

// Opens a web address with the system's browser.
Status open_url(const std::string& url);

// ---- Login item ------------------------------------------------------------

// Starts the launcher at log-in (Run key on Windows, XDG autostart entry elsewhere).
Status set_login_item(bool enable);

// ---- Desktop session -------------------------------------------------------

// The desktop session while the object lives (the session bus on Linux, the
// notification area on Windows): its light/dark preference and clicks on the
// launcher's notifications. `wake` is called from another thread after either
// changed, to wake the window's loop. Without a session nothing happens and
// nothing is reported.
class DesktopSession {
public:
    // `instance` (launcher_instance_id) lets a second start of the same user's
    // launcher reach this one (activate_running_launcher); empty: nobody can.
    explicit DesktopSession(std::function<void()> wake, std::string instance = {});
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // What the session last said of light and dark: true for dark; absent when it
    // said nothing.
    std::optional<bool> prefers_dark() const;
    // ... of high contrast and of less motion, the same way.
    std::optional<bool> prefers_high_contrast() const;
    std::optional<bool> prefers_reduced_motion() const;
    // Shows `text` in a desktop notification whose click opens the launcher again;
    // `open_label` names that click where the desktop shows it. Does nothing
    // without a notification service.
    void notify(const std::string& text, const std::string& open_label);
    // True once after the user clicked one of the launcher's notifications.
    bool take_notification_click();
    // True once after a second start of the launcher asked this one to come forward.
    bool take_activation();
    // The window is on screen again: what stood in for it while away (the icon in
    // Windows' notification area) goes.
    void window_shown();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// Names the launcher of one data folder (its lock file) to a second start: the same
// 16 hexadecimal digits on every platform.
std::string launcher_instance_id(const fs::path& lock_file);
// Asks the running launcher `instance` to show, restore and raise its window, and
// lets it take the foreground. Waits a few seconds for a launcher that is still
// starting. Fails when there is none to reach (no session bus, or it never answered).
Status activate_running_launcher(const std::string& instance);

// The desktop's light/dark preference: true for dark; absent when it has none.
// SUITEOV_SYSTEM_THEME ("dark", "light") and GTK_THEME (":dark") come first, then
// what `session` last said; on Windows, the apps' theme in the system settings.
std::optional<bool> system_prefers_dark(const DesktopSession* session = nullptr);
// The system's high-contrast setting: SUITEOV_SYSTEM_CONTRAST ("high", "normal") first,
// then what `session` last said; on Windows, the accessibility setting.
bool system_high_contrast(const DesktopSession* session = nullptr);
// The system's wish for less motion (animations off): SUITEOV_SYSTEM_MOTION ("reduce",
// "full") first, then what `session` last said; on Windows, the animation setting.
bool system_reduces_motion(const DesktopSession* session = nullptr);

}  // namespace ov::platform

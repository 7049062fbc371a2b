// The desktop session over the session D-Bus: the XDG desktop portal's colour-scheme
// preference with its change signal, and notifications with their "default" action.
// One thread owns the bus and sleeps in poll() until the bus or the launcher has
// something for it, so an idle launcher never wakes up for it.
//
// Index, in file order (search for "[SECTION]"):
//   The bus names and the settings watched
//   The bus thread: notifications in, the loop
//   Listening, and the call a second start makes
//   Reading the settings
//   Notifications' replies and signals
//   What the thread keeps
//   DesktopSession and activate_running_launcher

#include <poll.h>
#include <systemd/sd-bus.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/desktop.h"
#include "platform/posix/bus_wait.h"

namespace ov::platform {
namespace {

// [SECTION] The bus names and the settings watched

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";
constexpr const char* kAppearance = "org.freedesktop.appearance";
constexpr const char* kNotifications = "org.freedesktop.Notifications";
constexpr const char* kNotificationsPath = "/org/freedesktop/Notifications";
// A second start reaches the first one here.
constexpr const char* kLauncherPath = "/org/orvane/SuiteOV";
constexpr const char* kLauncherInterface = "org.orvane.SuiteOV.Launcher";

// One name per data folder, so launchers of other folders (tests) never meet.
std::string launcher_bus_name(const std::string& instance) { return "org.orvane.SuiteOV.L" + instance; }

// The portal's settings the look follows. Each is kept as -1 (not said) or a yes/no;
// GNOME's own keys stand in where the desktop's portal has no freedesktop one.
enum Setting : std::size_t { kDark, kContrast, kGnomeContrast, kReducedMotion, kGnomeAnimations, kSettingCount };
struct Watched {
    const char* space;
    const char* key;
    int (*meaning)(std::uint32_t);  // the value read: a "u", or a "b" as 0 or 1
};
constexpr Watched kWatched[kSettingCount] = {
    // 0 no preference, 1 dark, 2 light.
    {kAppearance, "color-scheme", [](std::uint32_t v) { return v == 1   ? 1
                                                               : v == 2 ? 0
                                                                        : -1; }},
    // 0 no preference, 1 higher contrast.
    {kAppearance, "contrast", [](std::uint32_t v) { return v <= 1 ? int(v) : -1; }},
    {"org.gnome.desktop.a11y.interface", "high-contrast", [](std::uint32_t v) { return int(v != 0); }},
    // 0 no preference, 1 reduced motion.
    {kAppearance, "reduced-motion", [](std::uint32_t v) { return v <= 1 ? int(v) : -1; }},
    // Animations on means no wish for less motion.
    {"org.gnome.desktop.interface", "enable-animations", [](std::uint32_t v) { return int(v == 0); }},
};

// Reads a "u" or a "b" inside one or two variants (ReadOne gives one, the older Read two).
bool read_value(sd_bus_message* m, std::uint32_t& value) {
    int depth = 0;
    for (;;) {
        char type = 0;
        const char* contents = nullptr;
        if (sd_bus_message_peek_type(m, &type, &contents) <= 0 || type != 'v' || !contents) break;
        if (sd_bus_message_enter_container(m, 'v', contents) < 0) return false;
        if (++depth > 2) return false;
        if (std::strcmp(contents, "u") == 0) return sd_bus_message_read(m, "u", &value) > 0;
        if (std::strcmp(contents, "b") == 0) {
            int b = 0;
            if (sd_bus_message_read(m, "b", &b) <= 0) return false;
            value = b != 0;
            return true;
        }
    }
    return false;
}

}  // namespace

// [SECTION] The bus thread: notifications in, the loop

class DesktopSession::Impl {
public:
    Impl(std::function<void()> wake, std::string instance) : wake_(std::move(wake)), instance_(std::move(instance)) {
        if (wakeup_.ok()) {
            thread_ = std::thread([this] { run(); });
        } else {
            open_ = false;
            settle();
        }
    }
    ~Impl() {
        if (thread_.joinable()) {
            stopping_ = true;
            wakeup_.poke();
            thread_.join();
        }
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    void notify(std::string text, std::string label) {
        if (!open_) return;  // no bus: nothing would ever take it
        {
            std::lock_guard lock(mutex_);
            outbox_.push_back({std::move(text), std::move(label)});
        }
        wakeup_.poke();
    }

    struct Outgoing {
        std::string text;
        std::string label;
    };

    // The setting, or the stand-in when the setting was not said.
    std::optional<bool> said(Setting setting, Setting stand_in) const {
        for (const Setting s : {setting, stand_in}) {
            const int value = values_[s].load();
            if (value >= 0) return value == 1;
        }
        return std::nullopt;
    }
    bool take_click() { return clicked_.exchange(false); }
    bool take_activation() { return activated_.exchange(false); }

    // Waits a moment for the first answer about the preference, so that the first
    // frame already has the desktop's look.
    void wait_settled(std::chrono::milliseconds at_most) {
        std::unique_lock lock(settle_mutex_);
        settle_cv_.wait_for(lock, at_most, [this] { return settled_; });
    }

private:
    void settle() {
        std::lock_guard lock(settle_mutex_);
        settled_ = true;
        settle_cv_.notify_all();
    }

    void run() {
        sd_bus* bus = nullptr;
        if (sd_bus_open_user(&bus) < 0) {  // no session bus: no preference, no notifications
            open_ = false;
            settle();
            return;
        }
        bus_ = bus;
        const bool listening = listen();
        while (listening && !stopping_ && drain(bus)) {
            send_outbox();
            pollfd fds[2] = {{sd_bus_get_fd(bus), short(sd_bus_get_events(bus)), 0}, {wakeup_.fd(), POLLIN, 0}};
            if (fds[0].fd < 0 || fds[0].events < 0) break;
            // Only pending calls give the bus a deadline.
            if (poll(fds, 2, poll_timeout({bus})) < 0 && errno != EINTR) break;
            if (fds[1].revents & POLLIN) wakeup_.clear();
        }
        open_ = false;
        settle();
        bus_ = nullptr;
        sd_bus_flush_close_unref(bus);
        bool changed = false;
        for (std::atomic<int>& value : values_) changed |= value.exchange(-1) != -1;
        if (changed) wake_();
    }

    // [SECTION] Listening, and the call a second start makes

    // Subscriptions first, then the first read: the bus keeps their order, so no
    // change between the two is lost.
    bool listen() {
        const std::string owner_changed = std::string("type='signal',sender='org.freedesktop.DBus',") +
                                          "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='";
        const auto setting_changed = [](const char* space) {
            return std::string("type='signal',interface='") + kSettings + "',member='SettingChanged',path='" +
                   kPortalPath + "',arg0='" + space + "'";
        };
        const std::string matches[] = {
            setting_changed(kAppearance),
            setting_changed(kWatched[kGnomeContrast].space),
            setting_changed(kWatched[kGnomeAnimations].space),
            std::string("type='signal',interface='") + kNotifications + "',member='ActionInvoked',path='" +
                kNotificationsPath + "'",
            std::string("type='signal',interface='") + kNotifications + "',member='NotificationClosed',path='" +
                kNotificationsPath + "'",
            owner_changed + kPortal + "'",
            owner_changed + kNotifications + "'",
        };
        for (const std::string& match : matches)
            if (sd_bus_add_match_async(bus_, nullptr, match.c_str(), &Impl::on_signal, nullptr, this) < 0) return false;
        read_settings(true);
        if (!instance_.empty()) offer_activation();
        return true;
    }

    // The launcher's own name and its Activate method. Only this user's processes
    // reach the session bus; all a caller can do is bring the window forward.
    void offer_activation() {
        static const sd_bus_vtable kVtable[] = {
            SD_BUS_VTABLE_START(0),
            SD_BUS_METHOD("Activate", "", "", &Impl::on_activate, SD_BUS_VTABLE_UNPRIVILEGED),
            SD_BUS_VTABLE_END,
        };
        if (sd_bus_add_object_vtable(bus_, nullptr, kLauncherPath, kLauncherInterface, kVtable, this) < 0) return;
        (void)sd_bus_request_name_async(bus_, nullptr, launcher_bus_name(instance_).c_str(), 0, nullptr, nullptr);
    }

    static int on_activate(sd_bus_message* m, void* data, sd_bus_error*) {
        auto* self = static_cast<Impl*>(data);
        self->activated_ = true;
        self->wake_();
        return sd_bus_reply_method_return(m, "");
    }

    // [SECTION] Reading the settings

    // One call per setting; each answer knows which setting it is for.
    struct Reading {
        Impl* self = nullptr;
        Setting setting = kDark;
    };
    void read_settings(bool newer) {
        for (std::size_t i = 0; i < kSettingCount; ++i) read_setting(Setting(i), newer);
    }
    void read_setting(Setting setting, bool newer) {
        readings_[setting] = {this, setting};
        (void)sd_bus_call_method_async(bus_, nullptr, kPortal, kPortalPath, kSettings, newer ? "ReadOne" : "Read",
                                       newer ? &Impl::on_read_one : &Impl::on_read, &readings_[setting], "ss",
                                       kWatched[setting].space, kWatched[setting].key);
    }

    void set(Setting setting, int value) {
        if (values_[setting].exchange(value) != value) wake_();
    }

    static int on_read_one(sd_bus_message* m, void* data, sd_bus_error*) {
        const Reading& reading = *static_cast<Reading*>(data);
        // Portals before version 2 only know Read.
        if (sd_bus_message_is_method_error(m, SD_BUS_ERROR_UNKNOWN_METHOD)) {
            reading.self->read_setting(reading.setting, false);
            return 0;
        }
        reading.self->take_reading(m, reading.setting);
        return 0;
    }
    static int on_read(sd_bus_message* m, void* data, sd_bus_error*) {
        const Reading& reading = *static_cast<Reading*>(data);
        reading.self->take_reading(m, reading.setting);
        return 0;
    }
    void take_reading(sd_bus_message* m, Setting setting) {
        const char* sender = sd_bus_message_get_sender(m);
        // An error: no portal, or no such setting.
        if (!sd_bus_message_is_method_error(m, nullptr) && sender) {
            portal_owner_ = sender;
            std::uint32_t value = 0;
            if (read_value(m, value)) set(setting, kWatched[setting].meaning(value));
        }
        // The first frame waits for the light or dark look only.
        if (setting == kDark) settle();
    }

    // [SECTION] Notifications' replies and signals

    static int on_notify_reply(sd_bus_message* m, void* data, sd_bus_error*) {
        auto* self = static_cast<Impl*>(data);
        std::uint32_t id = 0;
        const char* sender = sd_bus_message_get_sender(m);
        if (sd_bus_message_is_method_error(m, nullptr) || !sender || sd_bus_message_read(m, "u", &id) <= 0) return 0;
        if (self->notifications_owner_ != sender) self->sent_.clear();
        self->notifications_owner_ = sender;
        self->sent_.insert(id);
        return 0;
    }

    // Signals are taken only from the names' current owners: anyone on the bus
    // can send a signal that looks like theirs.
    static int on_signal(sd_bus_message* m, void* data, sd_bus_error*) {
        auto* self = static_cast<Impl*>(data);
        const char* sender = sd_bus_message_get_sender(m);
        if (!sender) return 0;
        if (sd_bus_message_is_signal(m, "org.freedesktop.DBus", "NameOwnerChanged")) {
            if (std::strcmp(sender, "org.freedesktop.DBus") != 0) return 0;
            const char *name = nullptr, *old_owner = nullptr, *new_owner = nullptr;
            if (sd_bus_message_read(m, "sss", &name, &old_owner, &new_owner) <= 0) return 0;
            if (std::strcmp(name, kPortal) == 0) {
                self->portal_owner_ = new_owner;
                if (*new_owner) self->read_settings(true);
                else
                    for (std::size_t i = 0; i < kSettingCount; ++i) self->set(Setting(i), -1);
            } else if (std::strcmp(name, kNotifications) == 0) {
                self->notifications_owner_ = new_owner;
                self->sent_.clear();
            }
            return 0;
        }
        if (sd_bus_message_is_signal(m, kSettings, "SettingChanged")) {
            if (self->portal_owner_.empty() || self->portal_owner_ != sender) return 0;
            const char *space = nullptr, *key = nullptr;
            if (sd_bus_message_read(m, "ss", &space, &key) <= 0) return 0;
            for (std::size_t i = 0; i < kSettingCount; ++i) {
                std::uint32_t value = 0;
                if (std::strcmp(space, kWatched[i].space) == 0 && std::strcmp(key, kWatched[i].key) == 0 &&
                    read_value(m, value))
                    self->set(Setting(i), kWatched[i].meaning(value));
            }
            return 0;
        }
        if (self->notifications_owner_.empty() || self->notifications_owner_ != sender) return 0;
        if (sd_bus_message_is_signal(m, kNotifications, "ActionInvoked")) {
            std::uint32_t id = 0;
            const char* action = nullptr;
            if (sd_bus_message_read(m, "us", &id, &action) <= 0) return 0;
            if (std::strcmp(action, "default") == 0 && self->sent_.count(id)) {
                self->clicked_ = true;
                self->wake_();
            }
        } else if (sd_bus_message_is_signal(m, kNotifications, "NotificationClosed")) {
            std::uint32_t id = 0;
            if (sd_bus_message_read(m, "u", &id) > 0) self->sent_.erase(id);
        }
        return 0;
    }

    void send_outbox() {
        std::vector<Outgoing> out;
        {
            std::lock_guard lock(mutex_);
            out.swap(outbox_);
        }
        for (const Outgoing& item : out) {
            sd_bus_message* m = nullptr;
            if (sd_bus_message_new_method_call(bus_, &m, kNotifications, kNotificationsPath, kNotifications, "Notify") <
                0)
                continue;
            // The text goes in the summary, which servers show as plain text: a catalog
            // name is never read as markup.
            const int r = sd_bus_message_append(m, "susssasa{sv}i", "Suite OV", std::uint32_t(0), "suite-ov-launcher",
                                                item.text.c_str(), "", 2, "default", item.label.c_str(), 1,
                                                "desktop-entry", "s", "suite-ov-launcher", std::int32_t(-1));
            if (r >= 0) (void)sd_bus_call_async(bus_, nullptr, m, &Impl::on_notify_reply, this, 0);
            sd_bus_message_unref(m);
        }
    }

    // [SECTION] What the thread keeps

    std::function<void()> wake_;
    // Each setting as kWatched reads it, -1 when not said. Written by the bus thread,
    // read every frame.
    std::array<std::atomic<int>, kSettingCount> values_{-1, -1, -1, -1, -1};
    std::array<Reading, kSettingCount> readings_{};
    std::atomic<bool> clicked_{false};
    std::atomic<bool> activated_{false};
    std::string instance_;
    Wakeup wakeup_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<Outgoing> outbox_;
    // Only the bus thread touches these.
    sd_bus* bus_ = nullptr;
    std::string portal_owner_;
    std::string notifications_owner_;
    std::set<std::uint32_t> sent_;
    std::atomic<bool> open_{true};
    std::mutex settle_mutex_;
    std::condition_variable settle_cv_;
    bool settled_ = false;
    std::thread thread_;  // last: it starts once everything above exists
};

// [SECTION] DesktopSession and activate_running_launcher

DesktopSession::DesktopSession(std::function<void()> wake, std::string instance)
    : impl_(std::make_unique<Impl>(std::move(wake), std::move(instance))) {
    impl_->wait_settled(std::chrono::milliseconds(250));
}

DesktopSession::~DesktopSession() = default;

std::optional<bool> DesktopSession::prefers_dark() const { return impl_->said(kDark, kDark); }

std::optional<bool> DesktopSession::prefers_high_contrast() const { return impl_->said(kContrast, kGnomeContrast); }

std::optional<bool> DesktopSession::prefers_reduced_motion() const {
    return impl_->said(kReducedMotion, kGnomeAnimations);
}

void DesktopSession::notify(const std::string& text, const std::string& open_label) { impl_->notify(text, open_label); }

bool DesktopSession::take_notification_click() { return impl_->take_click(); }

bool DesktopSession::take_activation() { return impl_->take_activation(); }

void DesktopSession::window_shown() {}

Status activate_running_launcher(const std::string& instance) {
    sd_bus* opened = nullptr;
    if (const int r = sd_bus_open_user(&opened); r < 0) return Error{std::strerror(-r)};
    const std::unique_ptr<sd_bus, sd_bus* (*)(sd_bus*)> bus(opened, &sd_bus_flush_close_unref);
    (void)sd_bus_set_method_call_timeout(bus.get(), 2'000'000);
    const std::string name = launcher_bus_name(instance);
    // A launcher still starting has its lock before its name: ask again for a while.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        const int r = sd_bus_call_method(bus.get(), name.c_str(), kLauncherPath, kLauncherInterface, "Activate", &error,
                                         &reply, "");
        const bool not_there_yet = sd_bus_error_has_name(&error, SD_BUS_ERROR_SERVICE_UNKNOWN) ||
                                   sd_bus_error_has_name(&error, SD_BUS_ERROR_NAME_HAS_NO_OWNER);
        std::string message = error.message ? error.message : r < 0 ? std::strerror(-r) : "";
        sd_bus_message_unref(reply);
        sd_bus_error_free(&error);
        if (r >= 0) return {};
        if (!not_there_yet || std::chrono::steady_clock::now() > give_up) return Error{message};
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

}  // namespace ov::platform

// Screen readers on Linux: AT-SPI2 over D-Bus. One thread watches the session bus for
// org.a11y.Status; only while assistive technology is enabled does it join the
// accessibility bus, put the window's objects there and embed them in the desktop's
// tree. It sleeps in poll() until a bus or the window has something for it, so it
// costs nothing while no screen reader listens.
#include <poll.h>
#include <systemd/sd-bus.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/access_bridge.h"
#include "platform/posix/atspi_objects.h"
#include "platform/posix/bus_wait.h"

namespace ov::platform {
namespace {

using atspi::Bus;
using atspi::Message;

constexpr const char* kLauncherName = "org.a11y.Bus";
constexpr const char* kLauncherPath = "/org/a11y/bus";
constexpr const char* kStatus = "org.a11y.Status";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
constexpr const char* kRegistry = "org.a11y.atspi.Registry";
constexpr const char* kSocket = "org.a11y.atspi.Socket";

// An empty field means the message did not mention that property, and apply() then leaves its flag
// alone. A signal that carries just IsEnabled thus cannot switch off a known ScreenReaderEnabled.
struct Status {
    std::optional<bool> enabled;
    std::optional<bool> screen_reader;
};

// IsEnabled and ScreenReaderEnabled from an a{sv}; other entries are skipped.
bool parse_status(sd_bus_message* m, Status& status) {
    if (sd_bus_message_enter_container(m, 'a', "{sv}") <= 0) return false;
    int r = 0;
    while ((r = sd_bus_message_enter_container(m, 'e', "sv")) > 0) {
        const char* key = nullptr;
        if (sd_bus_message_read(m, "s", &key) <= 0) return false;
        std::optional<bool>* slot = std::strcmp(key, "IsEnabled") == 0             ? &status.enabled
                                    : std::strcmp(key, "ScreenReaderEnabled") == 0 ? &status.screen_reader
                                                                                   : nullptr;
        int value = 0;
        if (slot && sd_bus_message_read(m, "v", "b", &value) > 0) *slot = value != 0;
        else if (sd_bus_message_skip(m, "v") < 0)
            return false;
        if (sd_bus_message_exit_container(m) < 0) return false;
    }
    return r == 0 && sd_bus_message_exit_container(m) >= 0;
}

}  // namespace

// The window's side calls wanted(), publish() and take_requests(); run() and the sd-bus callbacks
// belong to the bus thread. A status reply or signal goes to apply(), which asks the launcher for
// an address; connect() starts the second connection, embed() puts the objects on it, and the
// registry's answer sets wanted_. From then on trees travel in through incoming_ and requests
// travel out through requests_, both under mutex_.
struct AccessBridge::Impl {
    explicit Impl(std::function<void()> wake) : wake_(std::move(wake)) {
        // Without a working wake-up nothing could end the thread's sleep on request, so none is
        // started and wanted() stays false.
        if (wakeup_.ok()) thread_ = std::thread([this] { run(); });
    }
    ~Impl() {
        if (thread_.joinable()) {
            // The flag goes up before the poke. The other way round the thread could wake, still
            // see false and go back to sleep, and join() would hang.
            stopping_ = true;
            wakeup_.poke();
            thread_.join();
        }
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    bool wanted() const { return wanted_; }

    // A tree not yet taken is overwritten, so the bus thread gets the latest one and not a
    // backlog. The poke follows the store so that the woken thread finds it.
    void publish(AccessibleTree tree) {
        {
            std::lock_guard lock(mutex_);
            incoming_ = std::move(tree);
        }
        wakeup_.poke();
    }

    std::vector<AccessRequest> take_requests() {
        std::lock_guard lock(mutex_);
        return std::exchange(requests_, {});
    }

private:
    void run() {
        sd_bus* raw = nullptr;
        if (sd_bus_open_user(&raw) < 0) return;  // no session: no screen reader either
        session_.reset(raw);
        if (!watch()) {
            session_.reset();
            return;
        }
        while (!stopping_) {
            // Losing the session bus ends the thread; losing the accessibility bus just marks that
            // connection for dropping, and the status watch goes on.
            if (!drain(session_.get())) break;
            if (a11y_ && !drain(a11y_.get())) drop_ = true;
            // objects_ doubles as the mark that embed() has run on this connection. Before the bus
            // is ready there is no unique name to register.
            if (a11y_ && !drop_ && !objects_ && sd_bus_is_ready(a11y_.get()) > 0) embed();
            // on_embedded() runs while its own connection is being processed, so it sets drop_ and
            // the teardown waits until here.
            if (drop_) disconnect();
            if (embedded_) take_tree();

            // poll() passes over a negative descriptor, so the third entry stays idle until there
            // is an accessibility bus.
            pollfd fds[3] = {{sd_bus_get_fd(session_.get()), short(sd_bus_get_events(session_.get())), 0},
                             {wakeup_.fd(), POLLIN, 0},
                             {-1, 0, 0}};
            if (fds[0].fd < 0 || fds[0].events < 0) break;
            if (a11y_) {
                const int events = sd_bus_get_events(a11y_.get());
                fds[2] = {sd_bus_get_fd(a11y_.get()), short(std::max(events, 0)), 0};
            }
            if (poll(fds, 3, poll_timeout({session_.get(), a11y_.get()})) < 0 && errno != EINTR) break;
            // Cleared before stopping_ and incoming_ are looked at again, so a poke that arrives
            // meanwhile is still pending for the next poll().
            if (fds[1].revents & POLLIN) wakeup_.clear();
        }
        disconnect();
        session_.reset();
    }

    // Subscriptions first, then the first read, so that no change between them is lost.
    bool watch() {
        // arg0 of PropertiesChanged is the interface whose properties changed, so the bus filters
        // out the others. This rule names no sender, which is why on_signal() compares it with
        // owner_.
        const std::string matches[] = {
            std::string("type='signal',interface='") + kProperties + "',member='PropertiesChanged',path='" +
                kLauncherPath + "',arg0='" + kStatus + "'",
            std::string("type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                        "member='NameOwnerChanged',arg0='") +
                kLauncherName + "'",
        };
        for (const std::string& match : matches)
            if (sd_bus_add_match_async(session_.get(), nullptr, match.c_str(), &Impl::on_signal, nullptr, this) < 0)
                return false;
        read_status();
        return true;
    }

    // Not started for this: a desktop without the accessibility bus keeps it off.
    void read_status() {
        sd_bus_message* raw = nullptr;
        const int r =
            sd_bus_message_new_method_call(session_.get(), &raw, kLauncherName, kLauncherPath, kProperties, "GetAll");
        if (r < 0) return;
        const Message m(raw);
        // With auto-start off, an absent launcher yields an error reply, which on_status()
        // ignores, so both flags keep their values.
        if (sd_bus_message_append(raw, "s", kStatus) < 0 || sd_bus_message_set_auto_start(raw, 0) < 0) return;
        (void)sd_bus_call_async(session_.get(), nullptr, raw, &Impl::on_status, this, 0);
    }

    static int on_status(sd_bus_message* m, void* data, sd_bus_error*) {
        auto* self = static_cast<Impl*>(data);
        const char* sender = sd_bus_message_get_sender(m);
        Status status;
        if (sd_bus_message_is_method_error(m, nullptr) || !sender || !parse_status(m, status)) return 0;
        // The sender of a reply is the unique name of the process behind kLauncherName, the same
        // form that its signals carry, so on_signal() can compare the two.
        self->owner_ = sender;
        self->apply(status);
        return 0;
    }

    // Status changes only from the launcher that owns the name: anyone can send a look-alike.
    static int on_signal(sd_bus_message* m, void* data, sd_bus_error*) {
        auto* self = static_cast<Impl*>(data);
        const char* sender = sd_bus_message_get_sender(m);
        if (!sender) return 0;
        if (sd_bus_message_is_signal(m, "org.freedesktop.DBus", "NameOwnerChanged")) {
            const char *name = nullptr, *old_owner = nullptr, *new_owner = nullptr;
            if (std::strcmp(sender, "org.freedesktop.DBus") != 0 ||
                sd_bus_message_read(m, "sss", &name, &old_owner, &new_owner) <= 0 ||
                std::strcmp(name, kLauncherName) != 0)
                return 0;
            // new_owner is empty when the name was given up. Both flags go off first, which cuts
            // the connection obtained through the old launcher; a new owner is then asked afresh.
            self->owner_ = new_owner;
            self->apply({false, false});
            if (*new_owner) self->read_status();
            return 0;
        }
        if (self->owner_.empty() || self->owner_ != sender) return 0;
        const char* interface = nullptr;
        Status status;
        if (sd_bus_message_read(m, "s", &interface) <= 0 || std::strcmp(interface, kStatus) != 0 ||
            !parse_status(m, status))
            return 0;
        self->apply(status);
        // Properties announced without their values are read again.
        if (sd_bus_message_enter_container(m, 'a', "s") > 0) {
            const char* name = nullptr;
            if (sd_bus_message_read(m, "s", &name) > 0) self->read_status();
        }
        return 0;
    }

    // Merges the news into the two flags, one of which suffices to stay connected. If
    // screen_reader_ is true and IsEnabled=false arrives alone, on remains true. The checks on
    // a11y_ and asking_ keep a repeated status from opening a second connection.
    void apply(const Status& status) {
        if (status.enabled) enabled_ = *status.enabled;
        if (status.screen_reader) screen_reader_ = *status.screen_reader;
        const bool on = enabled_ || screen_reader_;
        if (on && !a11y_ && !asking_) ask_address();
        if (!on) disconnect();
    }

    void ask_address() {
        asking_ = sd_bus_call_method_async(session_.get(), nullptr, kLauncherName, kLauncherPath, kLauncherName,
                                           "GetAddress", &Impl::on_address, this, "") >= 0;
    }

    static int on_address(sd_bus_message* m, void* data, sd_bus_error*) {
        auto* self = static_cast<Impl*>(data);
        self->asking_ = false;
        const char* address = nullptr;
        if (sd_bus_message_is_method_error(m, nullptr) || sd_bus_message_read(m, "s", &address) <= 0 || !*address)
            return 0;
        // The status may have been switched off while the reply was under way, so it is checked
        // again.
        if ((self->enabled_ || self->screen_reader_) && !self->a11y_) self->connect(address);
        return 0;
    }

    void connect(const char* address) {
        sd_bus* raw = nullptr;
        if (sd_bus_new(&raw) < 0) return;
        Bus bus(raw);
        // Starting does not wait for the handshake; run() watches for its end. Being a bus client
        // is what makes sd-bus request a unique name.
        if (sd_bus_set_address(raw, address) < 0 || sd_bus_set_bus_client(raw, 1) < 0 || sd_bus_start(raw) < 0) return;
        a11y_ = std::move(bus);
    }

    // Once the bus has given us our name: the objects, then the registry's Embed.
    void embed() {
        objects_ = std::make_unique<atspi::Objects>(a11y_.get(), [this](AccessRequest request) {
            {
                // The lock ends before wake_() so that the window could call take_requests()
                // straight from it without deadlock.
                std::lock_guard lock(mutex_);
                requests_.push_back(request);
            }
            wake_();
        });
        sd_bus_message* raw = nullptr;
        // The objects are attached before Embed is sent, so they are in place when the registry
        // learns of them.
        if (!objects_->attach() ||
            sd_bus_message_new_method_call(a11y_.get(), &raw, kRegistry, atspi::kRootPath, kSocket, "Embed") < 0) {
            drop_ = true;
            return;
        }
        const Message m(raw);
        const char* unique = nullptr;
        if (sd_bus_get_unique_name(a11y_.get(), &unique) < 0 ||
            sd_bus_message_append(raw, "(so)", unique, atspi::kRootPath) < 0 ||
            sd_bus_call_async(a11y_.get(), nullptr, raw, &Impl::on_embedded, this, 0) < 0)
            drop_ = true;
    }

    static int on_embedded(sd_bus_message* m, void* data, sd_bus_error*) {
        auto* self = static_cast<Impl*>(data);
        const char *name = nullptr, *path = nullptr;
        if (sd_bus_message_is_method_error(m, nullptr) || sd_bus_message_read(m, "(so)", &name, &path) <= 0) {
            self->drop_ = true;  // no registry: nothing would ever ask
            return 0;
        }
        self->objects_->set_parent(name, path);
        self->embedded_ = true;
        self->wanted_ = true;
        self->wake_();
        return 0;
    }

    void take_tree() {
        std::optional<AccessibleTree> next;
        {
            std::lock_guard lock(mutex_);
            next.swap(incoming_);
        }
        // Indexing happens outside the lock so that publish() is not held up by it.
        if (next) objects_->replace(atspi::index_tree(std::move(*next)));
    }

    // May be called with nothing connected, as apply() does on each "off" status. The exchange
    // wakes the window only if wanted_ was true, so two calls in a row wake it once.
    void disconnect() {
        drop_ = false;
        embedded_ = false;
        objects_.reset();
        a11y_.reset();
        {
            std::lock_guard lock(mutex_);
            incoming_.reset();
        }
        // Closing down, the window is not woken: it is going too.
        if (wanted_.exchange(false) && !stopping_) wake_();
    }

    std::function<void()> wake_;
    Wakeup wakeup_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> wanted_{false};
    std::mutex mutex_;
    std::optional<AccessibleTree> incoming_;  // the window's latest, not yet taken
    std::vector<AccessRequest> requests_;
    // Only the bus thread touches these.
    Bus session_;
    std::string owner_;  // the status's sender
    bool enabled_ = false;
    bool screen_reader_ = false;
    bool asking_ = false;
    Bus a11y_;
    std::unique_ptr<atspi::Objects> objects_;  // before a11y_ goes, its slots go
    bool embedded_ = false;
    bool drop_ = false;
    std::thread thread_;  // last: it starts once everything above exists
};

AccessBridge::AccessBridge(void*, std::function<void()> wake) : impl_(std::make_unique<Impl>(std::move(wake))) {}
// Defaulted here because unique_ptr needs the complete Impl to destroy it.
AccessBridge::~AccessBridge() = default;
bool AccessBridge::wanted() const { return impl_->wanted(); }
void AccessBridge::publish(AccessibleTree tree) { impl_->publish(std::move(tree)); }
std::vector<AccessRequest> AccessBridge::take_requests() { return impl_->take_requests(); }

}  // namespace ov::platform

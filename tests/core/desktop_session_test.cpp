// The desktop session over a private session bus (a dbus-daemon of the test's own),
// with a portal and a notification service written here in Python: the colour-scheme
// preference and its live change, notifications and their clicks, and signals from
// anyone but the services' owners ignored.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/job_queue.h"
#include "engine/launcher_app.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/app_fixture.h"
#include "support/temp_dir.h"

namespace ov {
namespace {

using platform::Child;
namespace fs = std::filesystem;

// Debian's python3-dbus belongs to the system's Python.
constexpr const char* kPython = "/usr/bin/python3";

// Run as services.py LOG PORTAL yes|no. It appends JSON lines to LOG: one "ready" line once the
// wanted names are owned, then one line per notification. Read wraps its value in two variants and
// ReadOne in one; an "old" portal answers ReadOne with UnknownMethod, so a client has to fall back
// to Read. The Forge methods send the same signals from the second connection and flush them
// before they answer, so a forged signal is on its way before control() returns.
constexpr const char* kServices = R"PY(
import json, os, sys
import dbus, dbus.service, dbus.mainloop.glib
from gi.repository import GLib

dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
log_path, portal, notifications = sys.argv[1], sys.argv[2], sys.argv[3] == "yes"
bus = dbus.SessionBus()
# A second connection that is no service's owner sends look-alike signals.
forger = dbus.bus.BusConnection(os.environ["DBUS_SESSION_BUS_ADDRESS"])

def log(record):
    with open(log_path, "a") as f:
        f.write(json.dumps(record) + "\n")

class Portal(dbus.service.Object):
    def __init__(self, conn, scheme, newer):
        super().__init__(conn, "/org/freedesktop/portal/desktop")
        self.values = {("org.freedesktop.appearance", "color-scheme"): dbus.UInt32(scheme)}
        self.newer = newer

    def value(self, space, key, level):
        if (space, key) not in self.values:
            raise dbus.exceptions.DBusException("no such key", name="org.freedesktop.portal.Error.NotFound")
        v = self.values[(space, key)]
        return type(v)(v, variant_level=level)

    @dbus.service.method("org.freedesktop.portal.Settings", in_signature="ss", out_signature="v")
    def ReadOne(self, space, key):
        if not self.newer:
            raise dbus.exceptions.DBusException("no ReadOne", name="org.freedesktop.DBus.Error.UnknownMethod")
        return self.value(space, key, 1)

    @dbus.service.method("org.freedesktop.portal.Settings", in_signature="ss", out_signature="v")
    def Read(self, space, key):
        return self.value(space, key, 2)

    @dbus.service.signal("org.freedesktop.portal.Settings", signature="ssv")
    def SettingChanged(self, space, key, value):
        pass

    def change(self, space, key, value):
        self.values[(space, key)] = value
        self.SettingChanged(space, key, type(value)(value, variant_level=1))

    @dbus.service.method("test.Control", in_signature="u")
    def SetScheme(self, scheme):
        self.change("org.freedesktop.appearance", "color-scheme", dbus.UInt32(scheme))

    @dbus.service.method("test.Control", in_signature="ssu")
    def SetNumber(self, space, key, value):
        self.change(space, key, dbus.UInt32(value))

    @dbus.service.method("test.Control", in_signature="ssu")
    def SetFlag(self, space, key, value):
        self.change(space, key, dbus.Boolean(value != 0))

    @dbus.service.method("test.Control", in_signature="u")
    def ForgeScheme(self, scheme):
        fake.SettingChanged("org.freedesktop.appearance", "color-scheme", dbus.UInt32(scheme, variant_level=1))
        forger.flush()

class FakePortal(dbus.service.Object):
    @dbus.service.signal("org.freedesktop.portal.Settings", signature="ssv")
    def SettingChanged(self, space, key, value):
        pass

class FakeNotifications(dbus.service.Object):
    @dbus.service.signal("org.freedesktop.Notifications", signature="us")
    def ActionInvoked(self, id, key):
        pass

class Notifications(dbus.service.Object):
    def __init__(self, conn):
        super().__init__(conn, "/org/freedesktop/Notifications")
        self.last = 0

    @dbus.service.method("org.freedesktop.Notifications", in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        self.last += 1
        log({"id": self.last, "app": str(app), "summary": str(summary), "body": str(body),
             "actions": [str(a) for a in actions], "hints": {str(k): str(v) for k, v in hints.items()}})
        return dbus.UInt32(self.last)

    @dbus.service.signal("org.freedesktop.Notifications", signature="us")
    def ActionInvoked(self, id, key):
        pass

    @dbus.service.method("test.Control", in_signature="us")
    def Click(self, id, key):
        self.ActionInvoked(id, key)

    @dbus.service.method("test.Control", in_signature="u")
    def ForgeClick(self, id):
        fake_notifications.ActionInvoked(id, "default")
        forger.flush()

fake = FakePortal(forger, "/org/freedesktop/portal/desktop")
fake_notifications = FakeNotifications(forger, "/org/freedesktop/Notifications")
keep = []
if portal != "none":
    newer, scheme = portal.split(":")
    keep.append(Portal(bus, int(scheme), newer == "new"))
    keep.append(dbus.service.BusName("org.freedesktop.portal.Desktop", bus))
if notifications:
    keep.append(Notifications(bus))
    keep.append(dbus.service.BusName("org.freedesktop.Notifications", bus))
log({"ready": True})
GLib.MainLoop().run()
)PY";

// Calls a test.Control method: control.py NAME PATH METHOD ARG...; numbers go as numbers,
// the proxy's introspection gives them their D-Bus types.
constexpr const char* kControl = R"PY(
import sys, dbus
name, path, method, args = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
proxy = dbus.SessionBus().get_object(name, path)
proxy.get_dbus_method(method, "test.Control")(*[int(a) if a.isdigit() else a for a in args])
)PY";

// A file that does not exist yet reads as empty text, so the waits below can poll for it before
// its writer has started.
std::string read_text(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits, with room to spare on a loaded machine, until `done` holds.
bool eventually(const std::function<bool()>& done) {
    // 600 rounds of 100 ms give about a minute, plus the time `done` itself takes; a condition
    // that already holds costs no sleep.
    for (int i = 0; i < 600; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // One more look, for a condition that came true during the last sleep.
    return done();
}

// A dbus-daemon of its own, and the stand-in services on it.
class PrivateBus {
public:
    // Starts the daemon and waits for the address it prints. A failure on the way leaves address_
    // empty, which is what up() reports, so a test asserts up() before it uses the bus.
    PrivateBus() {
        const fs::path config = dir_ / "bus.conf";
        std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                 " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                 "<busconfig><type>session</type>\n"
                              << "<listen>unix:path=" << (dir_ / "bus").string() << "</listen>\n"
                              << "<auth>EXTERNAL</auth>\n"
                                 "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                 "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        // With --nofork the daemon stays this process's direct child, so terminate() in the
        // destructor reaches it. The address goes to a file because the socket path alone is not
        // known to be ready until the daemon has printed it.
        auto daemon = Child::start("dbus-daemon", {"--config-file=" + config.string(), "--nofork", "--print-address=1"},
                                   {.output = dir_ / "address"});
        if (!daemon) return;
        daemon_ = std::move(*daemon);
        // Waits for the line's end and not just for some text: a half-written address would be
        // useless, and erase() below throws when there is no newline to find.
        if (!eventually([&] { return read_text(dir_ / "address").find('\n') != std::string::npos; })) return;
        address_ = read_text(dir_ / "address");
        address_.erase(address_.find('\n'));
        // Set for the whole process: the Python scripts take the bus from this variable, and so
        // does a session under test, which therefore has to be created after the bus.
        env_.emplace("DBUS_SESSION_BUS_ADDRESS", address_.c_str());
    }
    // Stops the services while their bus is still there, then the daemon. Either may be missing
    // when a start failed.
    ~PrivateBus() {
        if (services_) services_->terminate();
        if (daemon_) daemon_->terminate();
    }

    bool up() const { return !address_.empty(); }

    // portal: "none", or "new:<scheme>" (ReadOne) or "old:<scheme>" (Read only).
    bool start_services(const std::string& portal, bool notifications) {
        // Returns once the script has logged "ready", which it does after it owns its names, so a
        // session created next finds them. Call it once per bus: the log is appended to, and an
        // earlier "ready" line would end the wait at once.
        const fs::path script = dir_ / "services.py";
        std::ofstream(script) << kServices;
        auto child = Child::start(kPython, {script.string(), log_.string(), portal, notifications ? "yes" : "no"});
        if (!child) return false;
        services_ = std::move(*child);
        return eventually([&] { return read_text(log_).find("\"ready\"") != std::string::npos; });
    }

    // Calls a test.Control method of a stand-in; true when it answered.
    bool control(const std::string& name, const std::string& path, const std::string& method,
                 const std::vector<std::string>& args) {
        const fs::path script = dir_ / "control.py";
        std::ofstream(script) << kControl;
        std::vector<std::string> all = {script.string(), name, path, method};
        all.insert(all.end(), args.begin(), args.end());
        auto child = Child::start(kPython, all);
        if (!child) return false;
        auto status = child->wait();
        return status && status->success;
    }
    // A portal setting: a number ("u") or a flag ("b", from 0 or 1).
    bool set_setting(const std::string& space, const std::string& key, unsigned value, bool flag = false) {
        // The script turns digit strings back into numbers, and SetFlag makes a boolean of them:
        // enable-animations with 0 and flag set is sent as false.
        return control("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                       flag ? "SetFlag" : "SetNumber", {space, key, std::to_string(value)});
    }
    bool set_scheme(unsigned scheme, bool forged = false) {
        // A forged change only sends the signal; the value the portal would return to a read stays
        // as it was.
        return control("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                       forged ? "ForgeScheme" : "SetScheme", {std::to_string(scheme)});
    }

    std::vector<std::string> notifications() const {
        std::vector<std::string> lines;
        // The log also holds the "ready" line, which has no summary. The lines kept are raw JSON
        // in the order the service received the calls, so tests search them as text.
        std::istringstream in(read_text(log_));
        for (std::string line; std::getline(in, line);)
            if (line.find("\"summary\"") != std::string::npos) lines.push_back(line);
        return lines;
    }

private:
    // Declared first because log_ is built from it, and so removed last, after the destructor has
    // stopped the children that use its files.
    test::TempDir dir_;
    fs::path log_ = dir_ / "services.log";
    std::string address_;
    std::optional<test::ScopedEnv> env_;
    std::optional<Child> daemon_;
    std::optional<Child> services_;
};

// Counts the session's wake-ups, as the window's loop would see them.
struct Wakes {
    // Guards count, since the session may call back from another thread than the test's.
    std::mutex mutex;
    int count = 0;
    std::function<void()> callback() {
        // Holds a pointer to this object, so a Wakes must outlive the session that was given its
        // callback; the tests declare it first.
        return [this] {
            std::lock_guard lock(mutex);
            ++count;
        };
    }
};

class DesktopSession : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test's body from running, so no test has to check for the
        // programs itself.
        if (!platform::path_exists(kPython) || !platform::path_exists("/usr/bin/dbus-daemon"))
            GTEST_SKIP() << "needs dbus-daemon and python3-dbus";
    }
    // These two variables decide before the portal does, as TheVariablesStillDecideFirst shows. A
    // value left in the developer's own environment would hide what the portal says from the other
    // tests.
    test::ScopedEnv no_override_{"SUITEOV_SYSTEM_THEME", nullptr};
    test::ScopedEnv no_gtk_{"GTK_THEME", nullptr};
};

TEST_F(DesktopSession, FollowsThePortalsPreferenceAndItsChanges) {
    struct Case {
        const char* portal;
        std::optional<bool> first;
    };
    // 1 asks for dark and 2 for light; 0 and a number unknown to the launcher both come out as no
    // preference, not as light.
    const Case cases[] = {
        {"new:1", true},         {"new:2", false},        {"old:1", true},  // a portal that only knows Read
        {"new:0", std::nullopt}, {"new:7", std::nullopt},                   // a value the portal may define later
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.portal);
        Wakes wakes;
        PrivateBus bus;
        ASSERT_TRUE(bus.up());
        ASSERT_TRUE(bus.start_services(c.portal, false));
        // Optional so that the session can be ended inside the round, before its bus goes away.
        std::optional<platform::DesktopSession> session(std::in_place, wakes.callback());
        const auto prefers_dark = [&] { return platform::system_prefers_dark(session ? &*session : nullptr); };
        // No preference is also the answer where no portal has spoken, so waiting for it would end
        // at once and prove nothing. Those cases wait for a switch to dark instead.
        if (c.first) {
            EXPECT_TRUE(eventually([&] { return prefers_dark() == c.first; }));
        } else {
            // Settled once a change after it arrives.
            ASSERT_TRUE(bus.set_scheme(1));
            ASSERT_TRUE(eventually([&] { return prefers_dark() == true; }));
        }
        ASSERT_TRUE(bus.set_scheme(2));
        EXPECT_TRUE(eventually([&] { return prefers_dark() == false; }));
        ASSERT_TRUE(bus.set_scheme(1));
        EXPECT_TRUE(eventually([&] { return prefers_dark() == true; }));
        // Comes after dark was seen, so an empty answer here means that the preference was
        // withdrawn, not that it was never read.
        ASSERT_TRUE(bus.set_scheme(0));
        EXPECT_TRUE(eventually([&] { return !prefers_dark().has_value(); }));
        {
            // A lower bound, because the cases differ: "new:2" wakes for its first reading, for 1
            // and for 0, which makes three, while setting 2 again changes nothing there. The
            // braces release the lock before the session is reset, so a callback waiting for it
            // cannot hold up the teardown.
            std::lock_guard lock(wakes.mutex);
            EXPECT_GE(wakes.count, 3);
        }
        session.reset();
        // The lambda now passes a null session, which must give no preference rather than the last
        // one seen.
        EXPECT_FALSE(prefers_dark().has_value());
    }
}

TEST_F(DesktopSession, FollowsTheContrastAndMotionSettingsAndGnomesWhereThePortalHasNone) {
    // The fixture clears only the theme variables; these two override the contrast and motion
    // settings in the same way, as the end of this test shows.
    test::ScopedEnv no_contrast("SUITEOV_SYSTEM_CONTRAST", nullptr);
    test::ScopedEnv no_motion("SUITEOV_SYSTEM_MOTION", nullptr);
    PrivateBus bus;
    ASSERT_TRUE(bus.up());
    ASSERT_TRUE(bus.start_services("new:2", false));
    platform::DesktopSession session([] {});
    ASSERT_TRUE(eventually([&] { return platform::system_prefers_dark(&session) == false; }));
    EXPECT_FALSE(platform::system_high_contrast(&session));
    EXPECT_FALSE(platform::system_reduces_motion(&session));
    const std::string appearance = "org.freedesktop.appearance";
    struct Step {
        std::string space, key;
        unsigned value;
        bool flag;
        bool contrast, less_motion;  // what follows
    };
    // The steps build on each other and cannot be reordered. After the second, both GNOME keys ask
    // for contrast and less motion and stay that way; the third and fourth then turn each off
    // through the freedesktop key alone, and the last two turn them on again.
    const Step steps[] = {
        {"org.gnome.desktop.a11y.interface", "high-contrast", 1, true, true, false},
        {"org.gnome.desktop.interface", "enable-animations", 0, true, true, true},
        {appearance, "contrast", 0, false, false, true},  // the freedesktop key, once said, decides
        {appearance, "reduced-motion", 0, false, false, false},
        {appearance, "contrast", 1, false, true, false},
        {appearance, "reduced-motion", 1, false, true, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key + " " + std::to_string(s.value));
        ASSERT_TRUE(bus.set_setting(s.space, s.key, s.value, s.flag));
        // Both answers are compared in one go, so a step that also moved the other setting does
        // not pass.
        EXPECT_TRUE(eventually([&] {
            return platform::system_high_contrast(&session) == s.contrast &&
                   platform::system_reduces_motion(&session) == s.less_motion;
        }));
    }
    // Both settings are on after the last step, so the two false answers can only come from the
    // variables. They are checked without a wait because the variables count from the next call
    // on.
    test::ScopedEnv normal("SUITEOV_SYSTEM_CONTRAST", "normal");
    test::ScopedEnv full("SUITEOV_SYSTEM_MOTION", "full");
    EXPECT_FALSE(platform::system_high_contrast(&session));
    EXPECT_FALSE(platform::system_reduces_motion(&session));
}

TEST_F(DesktopSession, TheVariablesStillDecideFirst) {
    PrivateBus bus;
    ASSERT_TRUE(bus.up());
    ASSERT_TRUE(bus.start_services("new:1", false));
    platform::DesktopSession session([] {});
    // The portal has to say dark first, so that the light override has something to contradict.
    ASSERT_TRUE(eventually([&] { return platform::system_prefers_dark(&session) == true; }));
    {
        test::ScopedEnv light("SUITEOV_SYSTEM_THEME", "light");
        EXPECT_EQ(platform::system_prefers_dark(&session), false);
    }
    // The light override ended with its block. Without it the portal's own light must show, and
    // that in turn is the opposite of what GTK_THEME asks for next.
    ASSERT_TRUE(bus.set_scheme(2));
    ASSERT_TRUE(eventually([&] { return platform::system_prefers_dark(&session) == false; }));
    test::ScopedEnv gtk("GTK_THEME", "Adwaita:dark");
    EXPECT_EQ(platform::system_prefers_dark(&session), true);
}

TEST_F(DesktopSession, OnlyThePortalItselfChangesThePreference) {
    Wakes wakes;
    PrivateBus bus;
    ASSERT_TRUE(bus.up());
    ASSERT_TRUE(bus.start_services("new:2", false));
    platform::DesktopSession session(wakes.callback());
    // Sees the first reading through, which accounts for the first of the two wake-ups counted at
    // the end.
    ASSERT_TRUE(eventually([&] { return platform::system_prefers_dark(&session) == false; }));
    // A look-alike from another connection, then the portal's own change: once that is
    // seen, the look-alike has been read, and it woke nobody and changed nothing.
    ASSERT_TRUE(bus.set_scheme(1, true));
    // 0 differs from both the starting 2 and the forged 1, so an empty preference can only come
    // from this change. The forged signal was flushed before its call was answered, so it went out
    // first.
    ASSERT_TRUE(bus.set_scheme(0));
    ASSERT_TRUE(eventually([&] { return !platform::system_prefers_dark(&session).has_value(); }));
    // Declared after the session and so released before the session is torn down. A look-alike
    // that was taken for real would have made the count three.
    std::lock_guard lock(wakes.mutex);
    EXPECT_EQ(wakes.count, 2);  // the first reading and the portal's change
}

TEST_F(DesktopSession, NotificationsAreSentAndTheirClickIsTakenOnce) {
    Wakes wakes;
    PrivateBus bus;
    ASSERT_TRUE(bus.up());
    ASSERT_TRUE(bus.start_services("new:2", true));
    platform::DesktopSession session(wakes.callback());
    // Waits until the session is connected and has read the portal; the cases below use changes of
    // this preference to know what has arrived.
    ASSERT_TRUE(eventually([&] { return platform::system_prefers_dark(&session) == false; }));
    session.notify("installed: <Heron> & co 1.2", "Show Suite OV");
    // Sending does not wait for the service, so the log is polled.
    ASSERT_TRUE(eventually([&] { return bus.notifications().size() == 1; }));
    const std::string sent = bus.notifications()[0];
    // The text is the summary, which is never markup.
    EXPECT_NE(sent.find("\"summary\": \"installed: <Heron> & co 1.2\""), std::string::npos) << sent;
    // The body stays empty, so "<Heron> & co" is never put where a notification service may read
    // markup.
    EXPECT_NE(sent.find("\"body\": \"\""), std::string::npos) << sent;
    EXPECT_NE(sent.find("\"app\": \"Suite OV\""), std::string::npos) << sent;
    // Actions go as a flat list of key and label; "default" is the key the notification standard
    // uses for a click on the notification itself.
    EXPECT_NE(sent.find("\"actions\": [\"default\", \"Show Suite OV\"]"), std::string::npos) << sent;
    EXPECT_NE(sent.find("\"desktop-entry\": \"suite-ov-launcher\""), std::string::npos) << sent;

    // Changes the portal's scheme and waits until the session has seen it. Portal and notification
    // service share one connection, so their signals arrive in the order they were sent, and a
    // forged one was flushed earlier. When this returns true, the click sent before has been
    // handled too, so a false answer means refused and not merely late.
    const auto round_trip = [&](unsigned scheme) {
        // The portal's change arrives after what was sent before it.
        return bus.set_scheme(scheme) &&
               eventually([&] { return platform::system_prefers_dark(&session) == (scheme == 1); });
    };
    struct Case {
        const char* what;
        std::function<bool()> act;
        bool clicked;
    };
    const Case cases[] = {
        {"a forged click",
         [&] {
             return bus.control("org.freedesktop.Notifications", "/org/freedesktop/Notifications", "ForgeClick", {"1"});
         },
         false},
        {"another action",
         [&] {
             return bus.control("org.freedesktop.Notifications", "/org/freedesktop/Notifications", "Click",
                                {"1", "later"});
         },
         false},
        {"a notification of someone else",
         [&] {
             return bus.control("org.freedesktop.Notifications", "/org/freedesktop/Notifications", "Click",
                                {"9", "default"});
         },
         false},
        {"the click",
         [&] {
             return bus.control("org.freedesktop.Notifications", "/org/freedesktop/Notifications", "Click",
                                {"1", "default"});
         },
         true},
    };
    // The portal started at 2, so 1 is a real change for the first round trip.
    unsigned scheme = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.act());
        ASSERT_TRUE(round_trip(scheme));
        // Switches between 1 and 2 (3 - 1 = 2, 3 - 2 = 1). Sending the same scheme twice would let
        // the next wait end at once on the old value.
        scheme = 3 - scheme;
        EXPECT_EQ(session.take_notification_click(), c.clicked);
        // Asking takes the click, so a second question must find none, also after the real one.
        EXPECT_FALSE(session.take_notification_click());
    }
}

TEST_F(DesktopSession, WithoutServicesOrBusNothingHappens) {
    struct Case {
        const char* what;
        bool bus;
    };
    for (const Case c : {Case{"no portal, no notification service", true}, Case{"no session bus", false}}) {
        SCOPED_TRACE(c.what);
        // Only what the case needs is created. Both are declared before the session and so outlive
        // it.
        std::optional<PrivateBus> bus;
        std::optional<test::ScopedEnv> nowhere;
        test::TempDir dir;
        if (c.bus) {
            bus.emplace();
            ASSERT_TRUE(bus->up());
            ASSERT_TRUE(bus->start_services("none", false));
        } else {
            // Names a socket in a new, empty folder, so connecting fails and the session cannot
            // reach the desktop's real bus instead.
            nowhere.emplace("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dir / "no-bus").string()).c_str());
        }
        platform::DesktopSession session([] {});
        // There is nobody to take this; the call must simply return and leave the session usable
        // for the checks below.
        session.notify("installed: Heron 1.2", "Show Suite OV");
        EXPECT_FALSE(platform::system_prefers_dark(&session).has_value());
        EXPECT_FALSE(session.take_notification_click());
    }
}

// A second start reaches the launcher of its own data folder only, and each request
// is taken once; without a bus the second start hears that nobody answered.
TEST_F(DesktopSession, ASecondStartAsksTheRunningLauncherToComeForward) {
    PrivateBus bus;
    ASSERT_TRUE(bus.up());
    Wakes wakes;
    const std::string mine = platform::launcher_instance_id("/home/josé/.local/share/SuiteOV/launcher.lock");
    const std::string other = platform::launcher_instance_id("/tmp/other/SuiteOV/launcher.lock");
    // The id depends on the path alone, so two processes with the same lock file find each other;
    // the path with "é" checks that other than plain ASCII letters do no harm.
    ASSERT_EQ(mine.size(), 16u);
    ASSERT_NE(mine, other);
    EXPECT_EQ(mine, platform::launcher_instance_id("/home/josé/.local/share/SuiteOV/launcher.lock"));
    platform::DesktopSession session(wakes.callback(), mine);
    EXPECT_FALSE(session.take_activation());
    ASSERT_TRUE(platform::activate_running_launcher(mine));
    // There is no wait after the call above, so the running launcher must have recorded the
    // request by the time the second start hears that it was answered.
    EXPECT_TRUE(session.take_activation());
    EXPECT_FALSE(session.take_activation());
    {
        std::lock_guard lock(wakes.mutex);
        EXPECT_GE(wakes.count, 1);
    }
    // Same bus, but another data folder: no launcher answers to that id, and the running one must
    // not take the request for its own.
    EXPECT_FALSE(platform::activate_running_launcher(other));
    EXPECT_FALSE(session.take_activation());

    test::TempDir dir;
    // Redirects only what connects from here on; the launcher with this id is still running on the
    // private bus, yet the second start cannot reach it and must report that.
    test::ScopedEnv nowhere("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dir / "no-bus").string()).c_str());
    EXPECT_FALSE(platform::activate_running_launcher(mine));
}

TEST_F(DesktopSession, FinishedWorkIsToldOnceWhileTheWindowIsAwayAndTheUserWantsIt) {
    PrivateBus bus;
    ASSERT_TRUE(bus.up());
    ASSERT_TRUE(bus.start_services("none", true));
    platform::DesktopSession session([] {});
    test::AppFixture fixture;
    LauncherApp app = fixture.make();
    const std::string catalog =
        "[[apps]]\nid = 'tern'\nname = 'Orvane Tern'\nreleases = [{ version = '2.0', size_mb = 1 }]\n";
    // The same text goes into the catalog file and the app's list, so the later checks for updates
    // find the release the app already knows.
    ASSERT_TRUE(platform::write_file(app.paths.catalog(), catalog));
    app.set_apps(test::apps_from(catalog));

    struct Case {
        const char* what;
        bool away;
        bool notify;
        bool told;
    };
    const Case cases[] = {
        {"minimized or hidden", true, true, true},
        {"on screen", false, true, false},
        {"notifications turned off", true, false, false},
    };
    // Counts on through the cases so that each mark is new; an old one would end the wait too
    // early.
    int barrier = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app.window_away = c.away;
        app.settings.notify = c.notify;
        // Forgets the update already announced and the installed record, so each case installs and
        // is told of 2.0 as if for the first time.
        app.settings.notified.clear();
        app.installed.apps.erase("tern");
        // The service's log keeps growing through the cases, so the ones sent from here on are
        // found by position.
        const std::size_t before = bus.notifications().size();

        app.queue("tern", JobKind::Install, std::nullopt);
        // Drives the queue by hand: up to 100 steps of 0.1 s, ten seconds on the fixture's clock,
        // with the same step given to both. The bound makes a stuck job fail the assertion below
        // instead of hanging the test.
        for (int i = 0; i < 100 && !app.jobs.empty(); ++i) {
            fixture.time->advance(std::chrono::milliseconds(100));
            run_job_queue(app, 0.1f);
        }
        ASSERT_TRUE(app.jobs.empty());
        ASSERT_FALSE(app.toasts.empty());
        // The toast inside the window appears in each case; being away and the user's setting
        // decide only about the desktop notification.
        EXPECT_EQ(app.toasts.back().text, "installed: Orvane Tern 2.0");
        // Sets the record back so that the catalog's 2.0 counts as an update at the next check.
        app.installed.apps["tern"].version = "1.0";
        app.check_now();
        // Updates are announced only when the user wants to hear of them.
        EXPECT_EQ(app.toasts.back().text, c.notify ? "Orvane Tern 2.0 is available" : "installed: Orvane Tern 2.0");
        app.check_now();  // nothing new: nothing told

        // The window's loop hands the app's notices to the session after each frame.
        for (const Notice& notice : std::exchange(app.notices, {})) session.notify(notice.text, notice.open_label);
        // Whatever was sent reached the service before this.
        const std::string mark = "barrier " + std::to_string(++barrier);
        // A marker sent straight through the session, so it arrives even when nothing else was to
        // be told. Without it, an empty log could mean that a notification is still on its way.
        session.notify(mark, "");
        ASSERT_TRUE(eventually([&] {
            const auto sent = bus.notifications();
            return !sent.empty() && sent.back().find(mark) != std::string::npos;
        }));
        const std::vector<std::string> all = bus.notifications();
        std::vector<std::string> told;
        // Leaves out the marker at the end. In the first case `before` is 0 and the log has three
        // entries, so two are told; in the second `before` is 3 and the log has four, so none is.
        for (std::size_t i = before; i + 1 < all.size(); ++i) told.push_back(all[i]);
        if (c.told) {
            // Two and not three: the second check_now() found the same update and must not have
            // announced it again. The order is fixed too, the install before the update.
            ASSERT_EQ(told.size(), 2u);
            EXPECT_NE(told[0].find("\"summary\": \"installed: Orvane Tern 2.0\""), std::string::npos) << told[0];
            EXPECT_NE(told[1].find("\"summary\": \"Orvane Tern 2.0 is available\""), std::string::npos) << told[1];
            EXPECT_NE(told[1].find("\"actions\": [\"default\", \"Show Suite OV\"]"), std::string::npos) << told[1];
        } else {
            EXPECT_TRUE(told.empty());
        }
    }
}

}  // namespace
}  // namespace ov

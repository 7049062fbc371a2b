// Two starts of the real launcher on the same data folders: the second hands over to
// the first (or, without a session bus, says that it runs) and leaves with success,
// writing nothing; the first keeps its records.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/files.h"
#include "platform/process.h"
#include "support/on_path.h"
#include "support/temp_dir.h"

namespace ov {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Polls until `done` holds or the bound passes.
template <class Done>
bool wait_for(Done done, std::chrono::seconds bound) {
    const auto give_up = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

std::string read(const fs::path& file) {
    auto text = platform::read_file(file);
    return text ? std::move(text).value() : std::string("<missing>");
}

TEST(SingleInstanceProgram, WithoutASessionBusASecondStartSaysSoAndLeaves) {
    if (!test::on_path("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    test::TempDir tmp;
    test::ScopedEnv no_bus("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (tmp / "no-bus").string()).c_str());
    test::ScopedEnv roaming("APPDATA", tmp / "roaming");
    test::ScopedEnv local("LOCALAPPDATA", tmp / "local");
    test::ScopedEnv language("LANGUAGE", "en");
    const fs::path pid_file = tmp / "first.pid";
    const fs::path folder = tmp / "local" / "SuiteOV";
    const fs::path installed = folder / "installed.json";

    // The first launcher, whose process id the shell leaves behind before it becomes it.
    auto first =
        platform::Child::start("xvfb-run", {"-a", "-s", "-screen 0 1440x900x24", "sh", "-c",
                                            "echo $$ > \"$0\"; exec \"$1\"", pid_file.string(), SUITEOV_BINARY});
    ASSERT_TRUE(first) << first.error();
    // Whatever happens below, the first launcher does not outlive the test.
    struct Stop {
        platform::Child& child;
        fs::path pid_file;
        ~Stop() {
            if (auto done = child.poll(); !done || *done) return;  // ended, or already reaped
            const auto pid = platform::read_file(pid_file);
            if (pid && !pid->empty()) {
                if (auto kill = platform::Child::start("kill", {"-KILL", pid->substr(0, pid->find('\n'))}))
                    (void)kill->wait();
            }
            (void)child.wait();
        }
    } stop{*first, pid_file};
    // Its first frame writes its records.
    ASSERT_TRUE(wait_for([&] { return platform::path_exists(installed); }, 120s)) << "the first launcher never saved";
    const std::string records = read(installed);

    // The second, on the same folders, with its standard error kept in a file.
    const fs::path err = tmp / "second.err";
    auto second = platform::Child::start("sh", {"-c", "exec \"$0\" 2> \"$1\"", SUITEOV_BINARY, err.string()});
    ASSERT_TRUE(second) << second.error();
    auto ended = second->wait();
    ASSERT_TRUE(ended) << ended.error();
    EXPECT_TRUE(ended->success) << ended->text;
    EXPECT_EQ(read(err),
              "Suite OV is already running for this user; switch to its window, or close it and start Suite OV "
              "again.\n");

    // The first one runs on, its records untouched by the second.
    auto polled = first->poll();
    ASSERT_TRUE(polled);
    EXPECT_FALSE(*polled) << "the first launcher ended";
    EXPECT_EQ(read(installed), records);
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();

    // The first is closed as a session's end closes it.
    const std::string pid = read(pid_file).substr(0, read(pid_file).find('\n'));
    ASSERT_FALSE(pid.empty());
    auto term = platform::Child::start("kill", {"-TERM", pid});
    ASSERT_TRUE(term);
    (void)term->wait();
    ASSERT_TRUE(wait_for(
        [&] {
            auto done = first->poll();
            return !done || *done;
        },
        60s))
        << "the first launcher did not close";
    // The lock went with it.
    auto free = platform::Child::start("flock", {"-n", (folder / "launcher.lock").string(), "true"});
    ASSERT_TRUE(free);
    auto status = free->wait();
    EXPECT_TRUE(status && status->success);
}

// With a session bus, the second start says nothing and brings the first window
// back from the taskbar: the user asked for the launcher and gets it.
TEST(SingleInstanceProgram, ASecondStartBringsTheMinimizedWindowBack) {
    for (const char* tool : {"xvfb-run", "openbox", "xdotool", "dbus-run-session"})
        if (!test::on_path(tool)) GTEST_SKIP() << tool << " is not installed";
    test::TempDir tmp;
    test::ScopedEnv roaming("APPDATA", tmp / "roaming");
    test::ScopedEnv local("LOCALAPPDATA", tmp / "local");
    test::ScopedEnv language("LANGUAGE", "en");
    test::ScopedEnv asan("ASAN_OPTIONS", "detect_leaks=0");  // the system's GL libraries leak at exit
    const fs::path out = tmp / "out";
    fs::create_directories(out);

    auto session = platform::Child::start(
        "dbus-run-session", {"--", "xvfb-run", "-a", "-s", "-screen 0 1600x900x24",
                             SUITEOV_TEST_DIR "/activation_session.sh", SUITEOV_BINARY, platform::path_to_utf8(out)});
    ASSERT_TRUE(session) << session.error();
    const bool ended = wait_for(
        [&] {
            auto done = session->poll();
            return !done || *done;
        },
        180s);
    if (!ended) session->terminate();
    ASSERT_TRUE(ended) << "the session did not end";

    EXPECT_EQ(read(out / "minimized"), "hidden\n");
    EXPECT_EQ(read(out / "second.rc"), "0\n");
    EXPECT_EQ(read(out / "second.err"), "");
    EXPECT_EQ(read(out / "after"), "shown\n");
}

}  // namespace
}  // namespace ov

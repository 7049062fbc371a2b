// The real launcher as a screen reader sees it: at-spi2-core's accessibility bus and
// registry on a session bus of the test's own, and pyatspi, the library Orca reads the
// desktop with, finding an app's card, installing it with a press on "Install", reading
// the download's progress, opening it, and uninstalling it through its menu and dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gui/kite_session.h"
#include "platform/files.h"
#include "support/http_server.h"
#include "support/on_path.h"
#include "support/temp_dir.h"

namespace ov {
namespace {

namespace fs = std::filesystem;

TEST(ScreenReaderProgram, AnAppIsInstalledOpenedAndUninstalledThroughTheAccessibilityBus) {
    for (const char* tool : {"xvfb-run", "openbox", "xdotool", "bsdtar", "curl", "dbus-run-session", "gdbus"})
        if (!test::on_path(tool)) GTEST_SKIP() << tool << " is not installed";
    for (const char* file : {"/usr/libexec/at-spi-bus-launcher", "/usr/libexec/at-spi2-registryd",
                             "/usr/lib/python3/dist-packages/pyatspi/__init__.py"})
        if (!platform::path_exists(file)) GTEST_SKIP() << file << " is not installed (at-spi2-core, python3-pyatspi)";

    test::TempDir dir;
    // Large enough that the download can be held half-way and read there.
    const std::string zip = test::kite_zip(dir.path(), 512 * 1024);
    ASSERT_FALSE(zip.empty());
    test::HttpServer server;
    ASSERT_TRUE(server.ok());
    server.hold_after(zip.size() / 2);
    // Its "Close" button ends it, rather than leave it in the background.
    const test::KiteHome home(dir, server, zip, ", \"close_to_tray\": false");

    const fs::path out = dir / "out";
    fs::create_directories(out);
    bool released = false;
    const auto status = test::run_session(
        {"-a", "-s", "-screen 0 1600x900x24", "dbus-run-session", "--", SUITEOV_TEST_DIR "/screen_reader_session.sh",
         SUITEOV_BINARY, platform::path_to_utf8(out), "Orvane Kite"},
        [&] {
            // The client has read the held download's progress: let it finish.
            if (!released && fs::exists(out / "progress")) {
                server.release();
                released = true;
            }
        });
    const auto steps = platform::read_file(out / "steps");
    EXPECT_EQ(steps ? steps.value() : std::string(),
              "found\ninstall pressed\nprogress read\ninstalled\nopened\ndialog read\nuninstalled\nsearch typed\ntable "
              "read\nevents heard\nclosed\n");
    ASSERT_TRUE(status && status->success) << (status ? status->text : status.error());
    EXPECT_FALSE(fs::exists(dir / "programs" / "Orvane Kite"));
}

}  // namespace
}  // namespace ov

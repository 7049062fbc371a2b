// The real launcher under a window manager, driven by the keyboard alone: an app is
// installed from a web server on 127.0.0.1, opened and uninstalled without a pointer.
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

TEST(KeyboardProgram, AnAppIsInstalledOpenedAndUninstalledWithTheKeyboardAlone) {
    for (const char* tool : {"xvfb-run", "openbox", "xdotool", "xwd", "bsdtar", "curl"})
        if (!test::on_path(tool)) GTEST_SKIP() << tool << " is not installed";

    test::TempDir dir;
    const std::string zip = test::kite_zip(dir.path());
    ASSERT_FALSE(zip.empty());
    test::HttpServer server;
    ASSERT_TRUE(server.ok());
    const test::KiteHome home(dir, server, zip);

    const fs::path out = dir / "out";
    fs::create_directories(out);
    const auto status = test::run_session({"-a", "-s", "-screen 0 1600x900x24", SUITEOV_TEST_DIR "/keyboard_session.sh",
                                           SUITEOV_BINARY, platform::path_to_utf8(out)});
    const auto steps = platform::read_file(out / "steps");
    EXPECT_EQ(steps ? steps.value() : std::string(), "installed\nopened\nuninstalled\n");
    ASSERT_TRUE(status && status->success) << (status ? status->text : status.error());
    EXPECT_FALSE(fs::exists(dir / "programs" / "Orvane Kite"));
}

}  // namespace
}  // namespace ov

// The real launcher under a window manager, driven by the keyboard alone: an app is
// installed from a web server on 127.0.0.1, opened and uninstalled without a pointer.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "support/http_server.h"
#include "support/on_path.h"
#include "support/temp_dir.h"

namespace ov {
namespace {

namespace fs = std::filesystem;

// A zip holding `kite`, a script that leaves a mark when it runs.
std::string kite_zip(const fs::path& work) {
    const fs::path src = work / "kite-src";
    fs::create_directories(src);
    {
        std::ofstream script(src / "kite");
        script << "#!/bin/sh\necho opened > \"$APPDATA/kite-opened\"\n";
    }
    fs::permissions(src / "kite", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
    const fs::path zip = work / "kite.zip";
    auto child = platform::Child::start("bsdtar", {"-a", "-cf", platform::path_to_utf8(zip), "-C",
                                                   platform::path_to_utf8(src), "kite"});
    if (!child || !child->wait()) return {};
    auto bytes = platform::read_file(zip);
    return bytes ? std::move(bytes).value() : std::string();
}

TEST(KeyboardProgram, AnAppIsInstalledOpenedAndUninstalledWithTheKeyboardAlone) {
    for (const char* tool : {"xvfb-run", "openbox", "xdotool", "xwd", "bsdtar", "curl"})
        if (!test::on_path(tool)) GTEST_SKIP() << tool << " is not installed";

    test::TempDir dir;
    const test::ScopedEnv appdata("APPDATA", dir / "roaming");
    const test::ScopedEnv local("LOCALAPPDATA", dir / "local");
    const test::ScopedEnv profile("USERPROFILE", dir / "profile");
    const test::ScopedEnv asan("ASAN_OPTIONS", "detect_leaks=0");  // the system's GL libraries leak at exit

    const std::string zip = kite_zip(dir.path());
    ASSERT_FALSE(zip.empty());
    test::HttpServer server;
    ASSERT_TRUE(server.ok());
    server.put("/kite.zip", zip);
    platform::Sha256 hash;
    hash.update(zip);
    fs::create_directories(dir / "roaming" / "SuiteOV");
    std::ofstream(dir / "roaming" / "SuiteOV" / "catalog.toml")
        << "[[apps]]\nid = \"kite\"\nname = \"Orvane Kite\"\nreleases = [{ version = \"1.0.0\", download_url = \""
        << server.url("/kite.zip") << "\", sha256 = \"" << hash.finish() << "\" }]\n";
    std::ofstream(dir / "roaming" / "SuiteOV" / "settings.json")
        << "{\"install_root\": \"" << platform::path_to_utf8(dir / "programs") << "\"}";

    const fs::path out = dir / "out";
    fs::create_directories(out);
    auto child = platform::Child::start(
        "xvfb-run", {"-a", "-s", "-screen 0 1600x900x24", SUITEOV_TEST_DIR "/keyboard_session.sh", SUITEOV_BINARY,
                     platform::path_to_utf8(out)});
    ASSERT_TRUE(child) << child.error();
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    std::optional<platform::ExitStatus> status;
    while (!status && std::chrono::steady_clock::now() < give_up) {
        auto polled = child->poll();
        ASSERT_TRUE(polled) << polled.error();
        if (*polled) status = **polled;
        else std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!status) child->terminate();
    const auto steps = platform::read_file(out / "steps");
    EXPECT_EQ(steps ? steps.value() : std::string(), "installed\nopened\nuninstalled\n");
    ASSERT_TRUE(status && status->success) << (status ? status->text : "the session did not end");
    EXPECT_FALSE(fs::exists(dir / "programs" / "Orvane Kite"));
}

}  // namespace
}  // namespace ov

// Opening apps on Windows (or Wine) from folders whose names go beyond ASCII: a user
// named José Núñez keeps the launcher's data and apps below C:\Users\José Núñez.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/launcher_app.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "support/app_fixture.h"

namespace ov {
namespace {

namespace fs = std::filesystem;
using platform::path_from_utf8;
using platform::path_to_utf8;

std::string wait_for(const fs::path& file) {
    for (int i = 0; i < 1000 && !platform::path_exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    auto bytes = platform::read_file(file);
    return bytes ? *bytes : std::string("<never written>");
}

// The unpacked app's program is found in its folder and started with its launch
// options; tests/win32/test_child.cpp stands in for it and writes what it was given.
TEST(Win32OpenApp, AnUnpackedAppBelowAnAccentedFolderWithASpaceOpens) {
    test::AppFixture f;
    LauncherApp app = f.make();
    app.installed.apps.clear();
    const fs::path user = f.root() / path_from_utf8("Jos\u00e9 N\u00fa\u00f1ez");
    const fs::path dir = user / "AppData" / "Local" / "Programs" / "Orvane Tern";
    ASSERT_TRUE(platform::create_dirs(dir / "bin"));
    auto self = platform::executable_path();
    ASSERT_TRUE(self);
    fs::copy_file(self->parent_path() / "test_child.exe", dir / "bin" / "Tern.exe");
    const fs::path out = user / "args.bin";
    app.set_apps(test::apps_from("[[apps]]\nid = 'tern'\nname = 'Orvane Tern'\n"));
    app.installed.apps["tern"] = {"1.0", 1, path_to_utf8(dir), "zip", "", false};
    app.settings.launch_flags["tern"] = "args \"" + path_to_utf8(out) + "\" \"caf\u00e9 au lait\"";

    app.open_app("tern");
    ASSERT_FALSE(app.toasts.empty());
    EXPECT_EQ(app.toasts.back().text, "Orvane Tern was opened");
    EXPECT_EQ(wait_for(out), std::string("caf\u00e9 au lait") + '\0');
}

// A catalog program given by full path below such a folder is checked and started
// by that path.
TEST(Win32OpenApp, ACatalogProgramBelowAnAccentedFolderOpens) {
    test::AppFixture f;
    LauncherApp app = f.make();
    const fs::path user = f.root() / path_from_utf8("Jos\u00e9 N\u00fa\u00f1ez");
    ASSERT_TRUE(platform::create_dirs(user / "Tools"));
    auto self = platform::executable_path();
    ASSERT_TRUE(self);
    fs::copy_file(self->parent_path() / "test_child.exe", user / "Tools" / "heron.exe");
    const fs::path out = user / "heron.bin";
    const std::string program = path_to_utf8(user / "Tools" / "heron.exe");
    std::string toml = "[[apps]]\nid = 'heron'\nname = 'Heron'\nprogram = '" + program + "'\n";
    toml += "program_args = ['args', '" + path_to_utf8(out) + "', 'x']\n";
    app.set_apps(test::apps_from(toml));

    app.open_app("heron");
    ASSERT_FALSE(app.toasts.empty());
    EXPECT_EQ(app.toasts.back().text, "Heron was opened");
    EXPECT_EQ(wait_for(out), std::string("x") + '\0');
}

}  // namespace
}  // namespace ov

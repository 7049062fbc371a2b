// The real program under a virtual X server with a hostile catalog: it draws what it can,
// writes nothing but its picture, and closes by itself.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

#include "gui/run_program.h"
#include "support/hostile_catalog.h"
#include "support/on_path.h"
#include "support/temp_dir.h"

namespace ov {
namespace {

namespace fs = std::filesystem;

std::set<fs::path> tree(const fs::path& root) {
    std::set<fs::path> paths;
    for (const auto& entry : fs::recursive_directory_iterator(root)) paths.insert(entry.path());
    return paths;
}

// The cards, and the drawer of the app with a 10 MB tagline and of the one with 10,000 releases.
TEST(HostileProgram, ScreenshotModeWithAHostileCatalogExitsByItself) {
    if (!test::on_path("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    for (const char* open : {"", "details:huge", "details:many"}) {
        SCOPED_TRACE(open);
        test::TempDir dir;
        test::ScopedEnv roaming("APPDATA", (dir.path() / "roaming"));
        test::ScopedEnv local("LOCALAPPDATA", (dir.path() / "local"));
        test::ScopedEnv view("SUITEOV_OPEN", open);
        test::ScopedEnv asan("ASAN_OPTIONS", "detect_leaks=0");  // the system's GL libraries leak at exit
        fs::create_directories(dir.path() / "roaming" / "SuiteOV");
        std::ofstream(dir.path() / "roaming" / "SuiteOV" / "catalog.toml", std::ios::binary)
            << test::catalog_text(test::hostile_apps(dir.path() / "outside"));
        const auto before = tree(dir.path());
        const auto shot = dir.path() / "out.png";

        const auto status = test::run_screenshot(shot, "1920x1080x24", std::chrono::minutes(3));
        ASSERT_TRUE(status.ok()) << status.error();
        EXPECT_TRUE(status->success) << status->text;

        // Screenshot mode writes the picture and nothing else.
        auto after = tree(dir.path());
        EXPECT_TRUE(after.erase(shot)) << "no picture";
        EXPECT_EQ(after, before);
    }
}

}  // namespace
}  // namespace ov

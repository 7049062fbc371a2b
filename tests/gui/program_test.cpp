// The real program under a virtual X server: screenshot mode end to end.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>

#include "gui/run_program.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/on_path.h"
#include "support/own_fonts.h"
#include "support/temp_dir.h"
#include "ui/image.h"

namespace ov {
namespace {

// A display scale and screen, and the picture they give of the 1440 × 748 point window.
struct Scale {
    const char* value;  // SUITEOV_SCALE
    const char* screen;
    int width, height;
};

void PrintTo(const Scale& scale, std::ostream* out) { *out << "scale " << scale.value << " on " << scale.screen; }

class Program : public testing::TestWithParam<Scale> {};

TEST_P(Program, ScreenshotModeWritesAnOpaqueWindowPictureAndExits) {
    if (!test::on_path("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    test::ScopedEnv scale("SUITEOV_SCALE", GetParam().value);
    test::TempDir dir;
    // Data folders inside the test's folder.
    test::ScopedEnv roaming("APPDATA", (dir.path() / "roaming"));
    test::ScopedEnv local("LOCALAPPDATA", (dir.path() / "local"));
    // In sanitizer builds the system's GL and D-Bus libraries leak at exit;
    // our own code's leaks are caught by the headless tests.
    test::ScopedEnv asan("ASAN_OPTIONS", "detect_leaks=0");
    const auto shot = dir.path() / "not" / "yet" / "out.png";

    const auto status = test::run_screenshot(shot, GetParam().screen + std::string("x24"), std::chrono::minutes(2));
    ASSERT_TRUE(status.ok()) << status.error();
    EXPECT_TRUE(status->success) << status->text;

    const auto bytes = platform::read_file(shot);
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    const auto picture = ui::decode_png({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()});
    ASSERT_TRUE(picture.ok()) << picture.error();
    EXPECT_EQ(picture->width, GetParam().width);
    EXPECT_EQ(picture->height, GetParam().height);
    std::set<std::uint32_t> colours;
    bool opaque = true;
    for (std::size_t i = 0; i + 3 < picture->rgba.size(); i += 4) {
        opaque = opaque && picture->rgba[i + 3] == 255;
        if (i % 4096 == 0) colours.insert(picture->rgba[i] | picture->rgba[i + 1] << 8 | picture->rgba[i + 2] << 16);
    }
    EXPECT_TRUE(opaque);
    EXPECT_GT(colours.size(), 20u);  // a picture, not a cleared buffer
}

// Without OpenGL 3.0 (a virtual machine, a remote session) the user is told why in
// a message box in their language, instead of seeing nothing; a picture run only
// says it on standard error.
TEST(Program, WithoutOpenGl3AMessageBoxSaysWhatIsMissing) {
    for (const char* tool : {"xvfb-run", "xwininfo"})
        if (!test::on_path(tool)) GTEST_SKIP() << tool << " is not installed";
    test::ScopedEnv old_gl("MESA_GL_VERSION_OVERRIDE", "2.1");
    test::ScopedEnv asan("ASAN_OPTIONS", "detect_leaks=0");
    struct Case {
        const char* language;
        const char* title;
    };
    for (const Case c :
         {Case{"English", "Suite OV cannot open its window"}, Case{"Spanish", "Suite OV no puede abrir su ventana"}}) {
        SCOPED_TRACE(c.language);
        test::TempDir dir;
        test::ScopedEnv roaming("APPDATA", dir.path() / "roaming");
        test::ScopedEnv local("LOCALAPPDATA", dir.path() / "local");
        ASSERT_TRUE(platform::create_dirs(dir.path() / "roaming" / "SuiteOV"));
        ASSERT_TRUE(platform::write_file(dir.path() / "roaming" / "SuiteOV" / "settings.json",
                                         std::string("{\"language\": \"") + c.language + "\"}"));
        // Shown while the launcher waits for it; the session closes it.
        const std::string session =
            "\"$0\" & app=$!; for i in $(seq 1 600); do "
            "if xwininfo -root -tree | grep -qF \"\\\"$1\\\"\"; then kill $app; exit 0; fi; sleep 0.1; done; "
            "kill $app; exit 1";
        auto child = platform::Child::start("xvfb-run", {"-a", "sh", "-c", session, SUITEOV_BINARY, c.title});
        ASSERT_TRUE(child) << child.error();
        auto status = child->wait();
        ASSERT_TRUE(status) << status.error();
        EXPECT_TRUE(status->success) << "no message box titled \"" << c.title << "\"";
    }
    test::TempDir dir;
    const auto status = test::run_screenshot(dir.path() / "out.png", "1600x900x24", std::chrono::minutes(2));
    ASSERT_TRUE(status.ok()) << status.error();
    EXPECT_FALSE(status->success);
    EXPECT_FALSE(platform::path_exists(dir.path() / "out.png"));
}

// The fonts a start took on the cache's word are baked anew once the system names
// others (a face installed after the cache was made): the window is drawn
// again with them, as a start that found no cache draws it.
TEST(Program, FontsTheSystemNoLongerPicksAreBakedAnewOnceTheWindowShows) {
    if (!test::on_path("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    test::TempDir dir;
    test::OwnFonts fonts(dir.path());
    if (const auto missing = fonts.set_up()) GTEST_SKIP() << *missing;
    test::ScopedEnv asan("ASAN_OPTIONS", "detect_leaks=0");
    struct DataFolders {
        test::ScopedEnv roaming, local;
        explicit DataFolders(const std::filesystem::path& base)
            : roaming("APPDATA", base / "roaming"), local("LOCALAPPDATA", base / "local") {}
    };
    {  // A start that bakes the DejaVu faces into its cache, and closes after its first frame.
        const DataFolders folders(dir.path() / "stale");
        test::ScopedEnv quit("SUITEOV_QUIT_AFTER_FIRST_FRAME", "1");
        auto child = platform::Child::start("xvfb-run", {"-a", "-s", "-screen 0 1600x900x24", SUITEOV_BINARY});
        ASSERT_TRUE(child) << child.error();
        auto status = child->wait();
        ASSERT_TRUE(status) << status.error();
        ASSERT_TRUE(status->success) << status->text;
    }
    if (!fonts.install()) GTEST_SKIP() << "the face to install is missing";
    const auto picture = [&](const char* name) -> std::optional<ui::Image> {
        const DataFolders folders(dir.path() / name);
        const auto shot = dir.path() / (std::string(name) + ".png");
        const auto status = test::run_screenshot(shot, "1600x900x24", std::chrono::minutes(2));
        EXPECT_TRUE(status.ok() && status->success) << name;
        const auto bytes = platform::read_file(shot);
        if (!bytes) return std::nullopt;
        auto image = ui::decode_png({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()});
        if (!image) return std::nullopt;
        return std::move(*image);
    };
    const auto renewed = picture("stale");
    const auto fresh = picture("fresh");
    ASSERT_TRUE(renewed && fresh);
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i + 3 < renewed->rgba.size(); i += 4096)
        colours.insert(renewed->rgba[i] | renewed->rgba[i + 1] << 8 | renewed->rgba[i + 2] << 16);
    EXPECT_GT(colours.size(), 20u);  // drawn, not a cleared buffer
    EXPECT_TRUE(renewed->rgba == fresh->rgba) << "the window with the fonts baked anew differs from a fresh start's";
}

// At scale 2 the window is made twice as large in pixels, and read back at that size.
// On a smaller screen it shrinks to fit, down to its minimum of 760 × 480 points.
INSTANTIATE_TEST_SUITE_P(Scales, Program,
                         testing::Values(Scale{"1", "3200x1800", 1440, 748}, Scale{"2", "3200x1800", 2880, 1496},
                                         Scale{"1", "1366x768", 1366, 748}, Scale{"1.5", "1920x1080", 1920, 1080},
                                         Scale{"1", "1024x600", 1024, 600}, Scale{"1", "640x400", 760, 480}),
                         [](const testing::TestParamInfo<Scale>& info) {
                             std::string name = "x" + std::string(info.param.value) + "_on_" + info.param.screen;
                             for (char& c : name)
                                 if (c == '.') c = '_';
                             return name;
                         });

}  // namespace
}  // namespace ov

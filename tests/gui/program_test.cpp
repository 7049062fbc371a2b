// The real program under a virtual X server: screenshot mode end to end.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <set>
#include <thread>

#include "support/on_path.h"
#include "support/temp_dir.h"
#include "platform/platform.h"
#include "ui/image.h"

namespace ov {
namespace {



// A display scale and the picture it gives of the 1440 × 748 point window.
struct Scale {
    const char* value;  // SUITEOV_SCALE
    int width, height;
};

void PrintTo(const Scale& scale, std::ostream* out) { *out << "scale " << scale.value; }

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

    auto child = platform::Child::start(
        "xvfb-run", {"-a", "-s", "-screen 0 3200x1800x24", SUITEOV_BINARY, "--screenshot", shot.string()});
    ASSERT_TRUE(child.ok()) << child.error();
    std::optional<platform::ExitStatus> status;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!status && std::chrono::steady_clock::now() < give_up) {
        auto polled = child->poll();
        ASSERT_TRUE(polled.ok()) << polled.error();
        status = *polled;
        if (!status) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!status) child->terminate();
    ASSERT_TRUE(status) << "the program did not close by itself";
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
        if (i % 4096 == 0)
            colours.insert(picture->rgba[i] | picture->rgba[i + 1] << 8 | picture->rgba[i + 2] << 16);
    }
    EXPECT_TRUE(opaque);
    EXPECT_GT(colours.size(), 20u);  // a picture, not a cleared buffer
}

// At scale 2 the window is made twice as large in pixels, and read back at that size.
INSTANTIATE_TEST_SUITE_P(Scales, Program, testing::Values(Scale{"1", 1440, 748}, Scale{"2", 2880, 1496}),
                         [](const testing::TestParamInfo<Scale>& info) {
                             return "x" + std::string(info.param.value);
                         });

}  // namespace
}  // namespace ov

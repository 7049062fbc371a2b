// The real program under a virtual X server: screenshot mode end to end.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <set>
#include <thread>

#include "support/temp_dir.h"
#include "platform/platform.h"
#include "ui/image.h"

namespace ov {
namespace {

bool on_path(const std::string& program) {
    const auto path = platform::env("PATH");
    if (!path) return false;
    std::size_t start = 0;
    while (start <= path->size()) {
        const std::size_t end = std::min(path->find(':', start), path->size());
        const std::filesystem::path dir = path->substr(start, end - start);
        if (!dir.empty() && platform::path_exists(dir / program)) return true;
        start = end + 1;
    }
    return false;
}

// Sets an environment variable (inherited by children) for the scope.
struct EnvOverride {
    const char* name;
    std::optional<std::string> saved;
    EnvOverride(const char* n, const std::string& value) : name(n), saved(platform::env(n)) {
        platform::set_env(name, value);
    }
    ~EnvOverride() { platform::set_env(name, saved); }
};

// A display scale and the picture it gives of the 1440 × 748 point window.
struct Scale {
    const char* value;  // SUITEOV_SCALE
    int width, height;
};

void PrintTo(const Scale& scale, std::ostream* out) { *out << "scale " << scale.value; }

class Program : public testing::TestWithParam<Scale> {};

TEST_P(Program, ScreenshotModeWritesAnOpaqueWindowPictureAndExits) {
    if (!on_path("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    EnvOverride scale("SUITEOV_SCALE", GetParam().value);
    test::TempDir dir;
    // Data folders inside the test's folder.
    EnvOverride roaming("APPDATA", (dir.path() / "roaming").string());
    EnvOverride local("LOCALAPPDATA", (dir.path() / "local").string());
    // In sanitizer builds the system's GL and D-Bus libraries leak at exit;
    // our own code's leaks are caught by the headless tests.
    EnvOverride asan("ASAN_OPTIONS", "detect_leaks=0");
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

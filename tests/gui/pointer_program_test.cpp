// The real launcher under a window manager, driven with a real pointer: a click
// held for 150 ms acts, and a dialog appears without the pointer moving.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"
#include "support/on_path.h"
#include "support/temp_dir.h"

namespace ov {
namespace {

// A window dump of xwd: a big-endian header, a colour map, then rows of pixels.
struct Dump {
    int width = 0, height = 0, bytes_per_pixel = 0, bytes_per_line = 0;
    std::vector<unsigned char> pixels;

    std::array<int, 3> rgb(int x, int y) const {
        const std::size_t at = std::size_t(y) * std::size_t(bytes_per_line) + std::size_t(x * bytes_per_pixel);
        return {pixels[at + 2], pixels[at + 1], pixels[at]};  // stored blue, green, red
    }
};

std::optional<Dump> read_dump(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
    if (bytes.size() < 100) return std::nullopt;
    const auto field = [&](int i) {
        const std::size_t at = std::size_t(i) * 4;
        return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 | std::uint32_t(bytes[at + 2]) << 8 |
               std::uint32_t(bytes[at + 3]);
    };
    Dump d;
    d.width = int(field(4));
    d.height = int(field(5));
    d.bytes_per_pixel = int(field(11)) / 8;
    d.bytes_per_line = int(field(12));
    const std::size_t start = field(0) + std::size_t(field(19)) * 12;
    if (field(7) != 0 || d.bytes_per_pixel < 3 || start > bytes.size()) return std::nullopt;  // LSB first only
    d.pixels.assign(bytes.begin() + std::ptrdiff_t(start), bytes.end());
    if (d.pixels.size() < std::size_t(d.bytes_per_line) * std::size_t(d.height)) return std::nullopt;
    return d;
}

bool near(std::array<int, 3> a, std::array<int, 3> b) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[std::size_t(i)] - b[std::size_t(i)]) > 3) return false;
    return true;
}

TEST(PointerProgram, AHeldClickActsAndADialogAppearsWithoutMovingThePointer) {
    for (const char* tool : {"xvfb-run", "openbox", "xdotool", "xwd"})
        if (!test::on_path(tool)) GTEST_SKIP() << tool << " is not installed";

    test::TempDir dir;
    const test::ScopedEnv appdata("APPDATA", dir / "roaming");
    const test::ScopedEnv local("LOCALAPPDATA", dir / "local");
    const test::ScopedEnv profile("USERPROFILE", dir / "profile");
    const test::ScopedEnv asan("ASAN_OPTIONS", "detect_leaks=0");  // the system's GL libraries leak at exit
    // Heron unpacked by the launcher, so its menu offers "Uninstall…".
    std::filesystem::create_directories(dir / "local" / "SuiteOV");
    std::filesystem::create_directories(dir / "programs" / "Orvane Heron");
    std::ofstream(dir / "local" / "SuiteOV" / "installed.json") << nlohmann::json{
        {"apps",
         {{"heron",
           {{"version", "1.0.0"},
            {"installed_at", 1'797'000'000},
            {"path", platform::path_to_utf8(dir / "programs" / "Orvane Heron")},
            {"kind", "zip"},
            {"package", ""},
            {"demo", false}}}}}}.dump();
    const std::filesystem::path out = dir / "out";
    std::filesystem::create_directories(out);

    auto child =
        platform::Child::start("xvfb-run", {"-a", "-s", "-screen 0 1600x900x24", SUITEOV_TEST_DIR "/pointer_session.sh",
                                            SUITEOV_BINARY, platform::path_to_utf8(out)});
    ASSERT_TRUE(child) << child.error();
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    std::optional<platform::ExitStatus> status;
    while (!status && std::chrono::steady_clock::now() < give_up) {
        auto polled = child->poll();
        ASSERT_TRUE(polled) << polled.error();
        if (*polled) status = **polled;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!status) child->terminate();
    ASSERT_TRUE(status && status->success) << (status ? status->text : "the session did not end");

    // Window geometry: at the start, maximized, restored, after a tap, after a drag.
    std::ifstream geometry(out / "geometry");
    std::vector<std::array<int, 4>> g;
    for (std::array<int, 4> row{}; geometry >> row[0] >> row[1] >> row[2] >> row[3];) g.push_back(row);
    const auto states = platform::read_file(out / "states");
    const auto log = platform::read_file(out / "launcher.log");
    SCOPED_TRACE("the window manager's states of the window:\n" + (states ? *states : states.error()) +
                 "\nthe launcher's output:\n" + (log ? *log : log.error()));
    ASSERT_EQ(g.size(), 5u);
    EXPECT_EQ(g[1][2], 1600);  // the whole screen
    EXPECT_EQ(g[2], g[0]);     // back to its earlier size and place
    EXPECT_EQ(g[3], g[0]);     // a tap moves nothing, not even after it
    EXPECT_EQ(g[4][0], g[0][0] + 100);
    EXPECT_EQ(g[4][1], g[0][1] + 60);

    std::ifstream launched(out / "launched.json");
    const nlohmann::json settings = nlohmann::json::parse(launched, nullptr, false);
    ASSERT_FALSE(settings.is_discarded());
    EXPECT_EQ(settings.value("launches", nlohmann::json::object()).value("heron", 0), 1);

    // The dialog, centred in the window: its face the light palette's `bg`, its
    // "Uninstall" button solid dark where the cards were light before.
    const std::array<int, 3> dialog_bg{242, 241, 238};
    const auto before = read_dump(out / "before.xwd");
    const auto after = read_dump(out / "dialog.xwd");
    ASSERT_TRUE(before && after);
    const auto dark = [](std::array<int, 3> c) { return c[0] < 60 && c[1] < 60 && c[2] < 60; };
    const int cx = after->width / 2, cy = after->height / 2;
    EXPECT_FALSE(dark(before->rgb(cx + 140, cy + 25)));
    EXPECT_TRUE(near(after->rgb(cx, cy - 40), dialog_bg));
    EXPECT_TRUE(dark(after->rgb(cx + 140, cy + 25)));  // above its caption
}

}  // namespace
}  // namespace ov

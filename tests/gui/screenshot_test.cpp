/*
 * Checks how a window picture is turned into a PNG and when a screenshot run takes and saves it.
 * The pixel tests compare exact bytes, and the PNG tests go through real files in a temporary
 * folder. The step tests need no window: they call screenshot_step with a new Frame for each call
 * and one ScreenshotState that carries the progress from frame to frame. What the step wants is
 * read from frame.out, and the picture is handed in through frame.screenshot.
 */
#include "ui/screenshot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "support/temp_dir.h"
#include "ui/image.h"

namespace ov::ui {
namespace {

Image pixel(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) { return {1, 1, {r, g, b, a}}; }

TEST(Unpremultiply, HalfTransparentPixelComesOutOpaqueWithItsStraightColour) {
    // (201, 85, 255) at alpha 128, premultiplied in linear light, is stored as (147, 60, 255).
    const Image out = unpremultiply(pixel(147, 60, 255, 128));
    // Red, worked through: 147 is about 0.292 in linear light, divided by 128/255 that is 0.581,
    // which is 201 in sRGB. Blue is at 255 already and has to stay there rather than overflow its
    // byte.
    EXPECT_EQ(out.rgba, (std::vector<std::uint8_t>{201, 85, 255, 255}));
}

TEST(Unpremultiply, TransparentPixelsKeepTheirChannelsAndOpaqueOnesAreUnchanged) {
    // Alpha 0 leaves nothing to divide by, so the channels pass through and alpha alone becomes
    // 255.
    EXPECT_EQ(unpremultiply(pixel(10, 20, 30, 0)).rgba, (std::vector<std::uint8_t>{10, 20, 30, 255}));
    // Red runs up through all 256 levels while green runs down, so a rounding slip at a single
    // level would show.
    Image ramp{256, 1, {}};
    for (int v = 0; v < 256; ++v) ramp.rgba.insert(ramp.rgba.end(), {std::uint8_t(v), std::uint8_t(255 - v), 7, 255});
    EXPECT_EQ(unpremultiply(ramp).rgba, ramp.rgba);
}

TEST(Png, WritesIntoMissingFoldersAndReadsBack) {
    test::TempDir dir;
    const auto path = dir.path() / "a" / "b" / "shot.png";
    // The second pixel has alpha 128 to show that writing and reading keep alpha and colours as
    // given.
    const Image image{2, 1, {1, 2, 3, 255, 4, 5, 6, 128}};
    ASSERT_TRUE(write_png(path, image).ok());
    const auto bytes = platform::read_file(path);
    ASSERT_TRUE(bytes.ok());
    const auto decoded = decode_png({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()});
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(decoded->width, 2);
    EXPECT_EQ(decoded->height, 1);
    EXPECT_EQ(decoded->rgba, image.rgba);
}

TEST(Png, ReportsAWriteThatCannotHappen) {
    test::TempDir dir;
    // A plain file stands where the parent folder should be, so the folder cannot be made whatever
    // rights the user has.
    ASSERT_TRUE(platform::write_file(dir.path() / "file", "x").ok());
    const Status status = write_png(dir.path() / "file" / "shot.png", pixel(0, 0, 0, 255));
    EXPECT_FALSE(status.ok());
    EXPECT_FALSE(status.error().empty());
}

TEST(Png, RejectsDataThatIsNoImage) {
    // Four bytes are fewer than the eight of a PNG signature.
    const std::uint8_t junk[] = {1, 2, 3, 4};
    EXPECT_FALSE(decode_png(junk).ok());
}

TEST(ScreenshotArg, TakesThePathAfterTheFirstOption) {
    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> path;
    };
    // The name must match exactly, case included, and the path must be an argument of its own. The
    // first match wins, and whatever follows it is the path, even a second "--screenshot".
    const Case cases[] = {
        {{}, std::nullopt},
        {{"--screenshot"}, std::nullopt},
        {{"x", "--screenshot"}, std::nullopt},
        {{"--screenshot", "a.png"}, "a.png"},
        {{"--screenshot", "a.png", "--screenshot", "b.png"}, "a.png"},
        {{"--Screenshot", "a.png"}, std::nullopt},
        {{"--screenshot=a.png"}, std::nullopt},
        {{"-v", "--screenshot", "--screenshot"}, "--screenshot"},
    };
    for (const Case& c : cases) {
        const auto got = screenshot_arg(c.args);
        EXPECT_EQ(got.has_value(), c.path.has_value()) << testing::PrintToString(c.args);
        if (got && c.path) {
            EXPECT_EQ(got->string(), *c.path);
        }
    }
}

TEST(ScreenshotStep, RequestsOnceFromFrame120SavesAndCloses) {
    test::TempDir dir;
    const auto path = dir.path() / "new" / "out.png";
    ScreenshotState state;
    for (int i = 1; i <= 125; ++i) {
        Frame frame;
        screenshot_step(frame, state, path);
        // A wait of zero asks for the next frame at once; an idle window would otherwise not count
        // up to frame 120.
        EXPECT_EQ(frame.out.repaint_after, std::chrono::milliseconds(0));
        // Frames 121 to 125 must not ask again while the picture is still on its way.
        EXPECT_EQ(frame.out.screenshot, i == 120) << "frame " << i;
        EXPECT_FALSE(frame.out.close);
    }
    Frame frame;
    frame.screenshot = pixel(147, 60, 255, 128);
    testing::internal::CaptureStderr();
    screenshot_step(frame, state, path);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(frame.out.close);
    const auto bytes = platform::read_file(path);
    ASSERT_TRUE(bytes.ok());
    const auto decoded = decode_png({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()});
    ASSERT_TRUE(decoded.ok());
    // The same colours as in the Unpremultiply test: the step makes the picture opaque before
    // saving it.
    EXPECT_EQ(decoded->rgba, (std::vector<std::uint8_t>{201, 85, 255, 255}));
}

TEST(ScreenshotStep, ReportsAFailedWriteAndClosesAnyway) {
    test::TempDir dir;
    ASSERT_TRUE(platform::write_file(dir.path() / "file", "x").ok());
    // The count is past frame 120, so this call has just the arrived picture to deal with.
    ScreenshotState state{130, true};
    Frame frame;
    frame.screenshot = pixel(0, 0, 0, 255);
    testing::internal::CaptureStderr();
    screenshot_step(frame, state, dir.path() / "file" / "out.png");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(frame.out.close);
    EXPECT_EQ(err.rfind("could not save screenshot: ", 0), 0u) << err;
    // Longer than prefix and line end together, so a reason stands between them.
    EXPECT_GT(err.size(), std::string("could not save screenshot: \n").size());
    EXPECT_EQ(err.back(), '\n');
}

TEST(ScreenshotStep, GivesUpAfter600Frames) {
    test::TempDir dir;
    // One frame short of the limit: the next call is still allowed to wait, the one after it gives
    // up.
    ScreenshotState state{599, true};
    Frame frame;
    screenshot_step(frame, state, dir.path() / "out.png");  // frame 600
    EXPECT_FALSE(frame.out.close);
    testing::internal::CaptureStderr();
    Frame late;
    screenshot_step(late, state, dir.path() / "out.png");  // frame 601
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "screenshot never arrived\n");
    EXPECT_TRUE(late.out.close);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.png"));
}

}  // namespace
}  // namespace ov::ui

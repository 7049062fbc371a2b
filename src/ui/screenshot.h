#pragma once
// Screenshot mode: run the window for a fixed number of frames, take one
// picture, save it and close.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "ui/frame.h"

namespace ov::ui {

// The path after the first "--screenshot" among the program's arguments (not
// counting the program itself); none when it is absent or the last argument.
std::optional<std::filesystem::path> screenshot_arg(std::span<const std::string> args);

struct ScreenshotState {
    std::uint32_t frames = 0;
    bool requested = false;
};

// One frame of screenshot mode; call it first in every frame while a
// screenshot path is set. Keeps frames coming, asks for the picture from the
// 120th frame on, writes it (unpremultiplied, opaque) to `path` when it arrives
// and closes the window; gives up after 600 frames. Reports failures on
// standard error.
void screenshot_step(Frame& frame, ScreenshotState& state, const std::filesystem::path& path);

}  // namespace ov::ui

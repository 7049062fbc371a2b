/*
 * Reads the screenshot path from the arguments and, called once per frame, takes a picture from
 * request to saved file, then asks to close. The state must be the same object in each call, as it
 * carries the frame count.
 */
#include "ui/screenshot.h"

#include <cstdio>
#include <string>

#include "platform/files.h"
#include "ui/image.h"

namespace ov::ui {

std::optional<std::filesystem::path> screenshot_arg(std::span<const std::string> args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--screenshot") continue;
        if (i + 1 == args.size()) return std::nullopt;
        return platform::path_from_utf8(args[i + 1]);
    }
    return std::nullopt;
}

void screenshot_step(Frame& frame, ScreenshotState& state, const std::filesystem::path& path) {
    ++state.frames;
    frame.repaint_after(std::chrono::milliseconds(0));

    // Asked for once, on the 120th call; the flag stops later frames from asking again.
    if (state.frames > 119 && !state.requested) {
        frame.out.screenshot = true;
        state.requested = true;
    }

    if (frame.screenshot) {
        const Status written = write_png(path, unpremultiply(std::move(*frame.screenshot)));
        frame.screenshot.reset();
        if (!written) {
            const std::string line = "could not save screenshot: " + written.error() + "\n";
            std::fputs(line.c_str(), stderr);
        }
        frame.out.close = true;
    }

    // From the 601st call on, gives up waiting and closes.
    if (state.frames > 600) {
        std::fputs("screenshot never arrived\n", stderr);
        frame.out.close = true;
    }
}

}  // namespace ov::ui

#pragma once
// The native frame of the launcher's borderless window.

#include <memory>
#include <optional>

namespace ov::platform {

struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// The system's frame behaviour for a borderless window that draws its own chrome,
// for as long as the object lives. On Windows: resizing from the edges, Snap, the
// shadow and rounded corners, the minimise and maximise animations, and a
// maximised window that leaves the taskbar free. Elsewhere nothing: the window
// manager already treats the window as a normal one.
class WindowFrame {
public:
    // `native` is the window's system handle (an HWND on Windows).
    explicit WindowFrame(void* native);
    ~WindowFrame();
    WindowFrame(const WindowFrame&) = delete;
    WindowFrame& operator=(const WindowFrame&) = delete;

    // The launcher's maximise button in window pixels, where Windows 11 offers its
    // Snap Layouts; absent while it is not shown.
    void set_maximize_button(const std::optional<PixelRect>& rect);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ov::platform

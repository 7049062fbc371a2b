#pragma once
// What the window shell tells the app each frame, and what the app asks of it.
// Plain data, so views run the same in the real window and in headless tests.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ov::ui {

// An image of 8-bit RGBA pixels, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

enum class ResizeDir { North, South, East, West, NorthEast, SouthEast, NorthWest, SouthWest };

struct Rect {
    float left = 0, top = 0, right = 0, bottom = 0;
};

// Requests collected during one frame and carried out by the shell after it.
struct FrameRequests {
    std::optional<std::chrono::milliseconds> repaint_after;  // absent: wait for input only
    bool screenshot = false;
    bool close = false;
    bool minimize = false;
    std::optional<bool> maximize;  // true: maximize, false: restore
    bool start_drag = false;
    std::optional<ResizeDir> begin_resize;
    // Where a press moves the window (title bar) and where the edges resize it;
    // the shell answers the system's hit tests from these.
    std::optional<Rect> drag_area;
    std::vector<Rect> drag_exclusions;    // controls inside the drag area
    std::optional<Rect> maximize_button;  // where the system may offer its window layouts
    float resize_band = 0;                // 0: no resize bands (maximized)
    // Desktop notifications to show: the text, and the label of the click that
    // opens the window again.
    std::vector<std::pair<std::string, std::string>> notifications;
};

struct Frame {
    // From the shell.
    bool maximized = false;
    bool away = false;                // minimized or hidden
    std::optional<bool> system_dark;  // the desktop's preference, when it has one
    bool high_contrast = false;       // the system asks for high contrast
    bool reduced_motion = false;      // ... for no animated transitions
    std::optional<Image> screenshot;  // delivered a frame after it was requested
    bool find_pressed = false;        // Ctrl+F since the last frame
    bool menu_pressed = false;        // Shift+F10 or the Menu key since the last frame
    bool double_click = false;        // the system counted the last primary press as a second click
    // To the shell.
    FrameRequests out;

    void repaint_after(std::chrono::milliseconds delay) {
        if (!out.repaint_after || delay < *out.repaint_after) out.repaint_after = delay;
    }
};

}  // namespace ov::ui

#pragma once
// The native window: SDL2 + OpenGL 3 + Dear ImGui, driven by input and by the
// repaint deadlines the app asks for.

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "base/color.h"
#include "platform/result.h"
#include "ui/frame.h"

namespace ov::ui {

struct WindowDesc {
    std::string title = "Orvane";
    std::string app_id = "suite-ov-launcher";  // the X11 window class
    int width = 1440;
    int height = 748;
    int min_width = 760;
    int min_height = 480;
    bool decorated = false;  // the launcher draws its own title bar and edges
    bool resizable = true;
    std::optional<Image> icon;
    // Bakes the fonts for a new scale (framebuffer pixels per point) when the window
    // moves to a display with another one; absent: the fonts stay as they are.
    std::function<void(float scale)> bake_fonts;
    // Asked once after the first frame is shown: whether the fonts were made from
    // faces the system no longer picks. If so they are baked anew (bake_fonts at
    // the window's scale) and the window drawn again.
    std::function<bool()> fonts_outdated;
    // Names this launcher to a second start, which then brings this window forward.
    std::string instance;
    // Screenshot mode: stay out of the user's way.
    bool no_focus = false;    // shown without taking keyboard focus
    bool keep_below = false;  // below other windows; SDL 2 cannot express it, so unused
    // The title and text of a message box, in the user's language, shown when the
    // system offers no OpenGL 3.0; the system's own detail follows the text. Never
    // in screenshot mode.
    std::function<std::pair<std::string, std::string>()> no_opengl_message;
    Color clear_color = rgba(12, 12, 12, 180);  // unmultiplied
};

// Where the display scale can come from, most trusted first.
struct ScaleSources {
    std::optional<std::string> override_value = {};  // SUITEOV_SCALE, for tests and odd desktops
    float drawable_ratio = 1;                        // drawable pixels per window unit (macOS, Wayland)
    std::optional<float> display_dpi = {};           // Windows' per-monitor DPI
    std::optional<std::string> gdk_scale = {};       // X11: what the desktop asks of GTK apps
};

// Framebuffer pixels per point: the first source that gives a number, else 1;
// clamped to 1..4.
float display_scale(const ScaleSources& sources);

// A window's place and size in window units.
struct Placement {
    int x = 0, y = 0, width = 0, height = 0;
};

// Where the window first opens: its asked-for size, shrunk to the display's usable
// area (without taskbars and panels) when that is smaller but never below its
// minimum, and centred in that area; all of it visible whenever it fits.
// `window_scale` is window units per point; `usable` is in window units.
Placement first_placement(const WindowDesc& desc, float window_scale, const Placement& usable);

// Called once per frame between ImGui::NewFrame and ImGui::Render, inside a
// borderless, transparent window covering the whole display ("##root").
using FrameFn = std::function<void(Frame&)>;

// One frame: ImGui::NewFrame, the root window around `update`, ImGui::Render.
// The window shell and the headless test harness both run frames through it.
void frame_body(Frame& frame, const FrameFn& update);

// Opens the window and runs frames until it closes. `make_app` is called once,
// after the ImGui context and the OpenGL context exist, and returns the
// per-frame function. Returns an error when the window or its OpenGL surface
// cannot be created.
Status run(const WindowDesc& desc, const std::function<FrameFn()>& make_app);

}  // namespace ov::ui

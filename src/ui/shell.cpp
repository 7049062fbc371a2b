// The window shell: the SDL window and its OpenGL context, ImGui's back-ends, input
// collected into frames, the present step and the window commands a frame asks for.
//
// Index, in file order (search for "[SECTION]"):
//   Hit testing, pending work and scale
//   Display scale, first placement and one frame's body
//   Opening the window
//   Fitting to the display and rescaling
//   Input between frames
//   Moving the window by hand, and the frame's commands
//   The loop: ui::run

#include "ui/shell.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/access_bridge.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/environment.h"
#include "platform/window_frame.h"
#include "ui/access.h"
#include "ui/context.h"
#include "ui/focus.h"
#include "ui/gl_textures.h"
#include "ui/interact.h"
#include "ui/native_handle.h"
#include "ui/present.h"

namespace ov::ui {
namespace {

// [SECTION] Hit testing, pending work and scale

template <class F>
struct Defer {
    F f;
    ~Defer() { f(); }
};
template <class F>
Defer(F) -> Defer<F>;

// What the hit test answers from: the app's requests of the last frame.
struct HitAreas {
    std::optional<Rect> drag_area;
    std::vector<Rect> exclusions;
    float resize_band = 0;
    bool maximized = false;
    bool drag_by_system = true;  // the title bar's press starts the system's move
    float window_scale = 1;      // window units per point
};

SDL_HitTestResult hit_test(SDL_Window* window, const SDL_Point* point, void* data) {
    auto& areas = *static_cast<HitAreas*>(data);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    // The areas are in points, SDL's point and size in window units.
    const float unit = areas.window_scale;
    const float x = (float(point->x) + 0.5f) / unit, y = (float(point->y) + 0.5f) / unit;
    const float width = float(w) / unit, height = float(h) / unit;
    SDL_HitTestResult result = SDL_HITTEST_NORMAL;
    const float band = areas.maximized ? 0.0f : areas.resize_band;
    const bool west = band > 0 && x<band, east = band> 0 && x > width - band;
    const bool north = band > 0 && y<band, south = band> 0 && y > height - band;
    if (north && west) result = SDL_HITTEST_RESIZE_TOPLEFT;
    else if (north && east)
        result = SDL_HITTEST_RESIZE_TOPRIGHT;
    else if (south && west)
        result = SDL_HITTEST_RESIZE_BOTTOMLEFT;
    else if (south && east)
        result = SDL_HITTEST_RESIZE_BOTTOMRIGHT;
    else if (west)
        result = SDL_HITTEST_RESIZE_LEFT;
    else if (east)
        result = SDL_HITTEST_RESIZE_RIGHT;
    else if (north)
        result = SDL_HITTEST_RESIZE_TOP;
    else if (south)
        result = SDL_HITTEST_RESIZE_BOTTOM;
    else if (areas.drag_by_system && areas.drag_area && contains(*areas.drag_area, {x, y})) {
        bool excluded = false;
        for (const Rect& r : areas.exclusions) excluded = excluded || contains(r, {x, y});
        if (!excluded) result = SDL_HITTEST_DRAGGABLE;
    }
    return result;
}

// ImGui has frames to go before the picture is final: a window or pop-up that
// appeared this frame is hidden while it is measured.
bool toolkit_pending() {
    for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
        if (window->Active && (window->HiddenFramesCanSkipItems > 0 || window->HiddenFramesCannotSkipItems > 0))
            return true;
    return false;
}

Error sdl_error(const char* what) { return Error{std::string(what) + ": " + SDL_GetError()}; }

std::optional<float> positive_number(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const char* end = text->data() + text->size();
    float value = 0;
    const auto [stop, error] = std::from_chars(text->data(), end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value) || value <= 0) return std::nullopt;
    return value;
}

// The scale of the display the window opened on. SDL's DPI is trusted only on
// Windows: on X11 it is the monitor's physical DPI, not what the desktop uses.
float window_display_scale(SDL_Window* window, std::string_view driver, float drawable_ratio) {
    ScaleSources sources{platform::env("SUITEOV_SCALE"), drawable_ratio, std::nullopt, std::nullopt};
    float ddpi = 0, hdpi = 0, vdpi = 0;
    if (driver == "windows" && SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window), &ddpi, &hdpi, &vdpi) == 0)
        sources.display_dpi = hdpi;
    if (driver == "x11") sources.gdk_scale = platform::env("GDK_SCALE");
    return display_scale(sources);
}

// ImGui works in points. The SDL back-end measured the window and the pointer
// in window units, `window_scale` of them per point.
void to_points(ImGuiIO& io, SDL_Window* window, float window_scale) {
    // The renderer takes int(size * scale) as the framebuffer size: make sure
    // float rounding does not lose the last pixel.
    const auto pixels_per_point = [](float points, int pixels) {
        const float scale = float(pixels) / points;
        return int(points * scale) < pixels ? std::nextafter(scale, 2 * scale) : scale;
    };
    if (io.DisplaySize.x > 0 && io.DisplaySize.y > 0) {  // not minimized
        int fb_w = 0, fb_h = 0;
        SDL_GL_GetDrawableSize(window, &fb_w, &fb_h);
        io.DisplaySize = ImVec2(io.DisplaySize.x / window_scale, io.DisplaySize.y / window_scale);
        io.DisplayFramebufferScale =
            ImVec2(pixels_per_point(io.DisplaySize.x, fb_w), pixels_per_point(io.DisplaySize.y, fb_h));
    }
    if (ImGui::IsMousePosValid(&io.MousePos))
        io.MousePos = ImVec2(io.MousePos.x / window_scale, io.MousePos.y / window_scale);
}

}  // namespace

// [SECTION] Display scale, first placement and one frame's body

float display_scale(const ScaleSources& sources) {
    float scale = 1;
    if (const auto value = positive_number(sources.override_value)) scale = *value;
    else if (sources.drawable_ratio > 1)
        scale = sources.drawable_ratio;
    else if (sources.display_dpi && *sources.display_dpi > 0)
        scale = *sources.display_dpi / 96;
    else if (const auto value = positive_number(sources.gdk_scale))
        scale = *value;
    return std::clamp(scale, 1.0f, 4.0f);
}

Placement first_placement(const WindowDesc& desc, float window_scale, const Placement& usable) {
    const auto units = [&](int points) { return int(std::lround(float(points) * window_scale)); };
    Placement placed;
    placed.width = std::max(std::min(units(desc.width), usable.width), units(desc.min_width));
    placed.height = std::max(std::min(units(desc.height), usable.height), units(desc.min_height));
    // Larger than the area only when the minimum is: then its top-left corner, with
    // the title bar, stays on screen.
    placed.x = usable.x + std::max(0, (usable.width - placed.width) / 2);
    placed.y = usable.y + std::max(0, (usable.height - placed.height) / 2);
    return placed;
}

void frame_body(Frame& frame, const FrameFn& update) {
    ImGui::NewFrame();
    // ImGui times double clicks by its frames, which a busy machine stretches past
    // the limit; the system times them by the events.
    if (frame.double_click && ImGui::IsMouseClicked(ImGuiMouseButton_Left))
        ImGui::GetIO().MouseDoubleClicked[ImGuiMouseButton_Left] = true;
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->Pos);
    ImGui::SetNextWindowSize(viewport->Size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::Begin("##root", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoBringToFrontOnFocus |
                     ImGuiWindowFlags_NoNavFocus | ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::PopStyleVar(3);
    begin_focus_frame(frame);
    begin_access_frame();
    if (update) update(frame);
    end_focus_frame();
    end_access_frame();
    ImGui::End();
    ImGui::Render();
    context().shadows.add_to(*ImGui::GetDrawData());
}

namespace {

// [SECTION] Opening the window

// Lines of at most `width` bytes, broken at spaces: SDL's message box on X11 does
// not wrap, and one line would run off the screen.
std::string wrapped(std::string_view text, std::size_t width) {
    std::string out;
    std::size_t line = 0;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        if (line > 0 && line + 1 + word.size() > width) {
            out += '\n';
            line = 0;
        } else if (line > 0) {
            out += ' ';
            ++line;
        }
        out += word;
        line += word.size();
        text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
    }
    return out;
}

// Without OpenGL 3.0 nothing could be drawn: the user hears why rather than
// seeing nothing at all. Standard error is no help to a Windows program.
Error no_opengl(const WindowDesc& desc, Error error) {
    if (!desc.no_focus && desc.no_opengl_message) {
        const auto [title, text] = desc.no_opengl_message();
        const std::string shown = wrapped(text, 72) + "\n\n(" + error.message + ")";
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), shown.c_str(), nullptr);
    }
    return error;
}

// SDL's settings for a desktop app's window; set before SDL starts.
void set_hints(const WindowDesc& desc) {
    SDL_SetHint(SDL_HINT_APP_NAME, desc.app_id.c_str());
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", desc.app_id.c_str(), 0);
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");  // a desktop app, not a game
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (desc.no_focus) SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "1");
    // Windows: a borderless window keeps its sizing frame, caption and maximize box
    // (made invisible by platform::WindowFrame); without them SDL takes the window
    // for a fixed-size one, and Windows for one that cannot snap or maximize.
    SDL_SetHint("SDL_BORDERLESS_WINDOWED_STYLE", "1");
    SDL_SetHint("SDL_BORDERLESS_RESIZABLE_STYLE", "1");
#ifdef SDL_HINT_WINDOWS_DPI_AWARENESS
    // Sharp pixels rather than Windows stretching a 96-DPI window.
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
#endif
}

// The hidden window and its OpenGL context, freed in reverse order.
class NativeWindow {
public:
    static Result<std::unique_ptr<NativeWindow>> open(const WindowDesc& desc) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
        if (!desc.decorated) flags |= SDL_WINDOW_BORDERLESS;
        if (desc.resizable) flags |= SDL_WINDOW_RESIZABLE;
        auto made = std::unique_ptr<NativeWindow>(new NativeWindow);
        made->window = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                        desc.width, desc.height, flags);
        if (!made->window) return sdl_error("cannot create the window");
        if (desc.icon && desc.icon->width > 0 && desc.icon->height > 0) {
            SDL_Surface* icon =
                SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(desc.icon->rgba.data()), desc.icon->width,
                                                   desc.icon->height, 32, desc.icon->width * 4, SDL_PIXELFORMAT_RGBA32);
            if (icon) {
                SDL_SetWindowIcon(made->window, icon);
                SDL_FreeSurface(icon);
            }
        }
        made->gl = SDL_GL_CreateContext(made->window);
        if (!made->gl) return no_opengl(desc, sdl_error("cannot create an OpenGL 3.0 context"));
        SDL_GL_MakeCurrent(made->window, made->gl);
        // A driver may hand out an older context than asked for (Windows' own 1.1).
        const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        const std::string_view text = version ? version : "";
        int major = 0;
        std::from_chars(text.data(), text.data() + text.size(), major);
        if (major < 3) return no_opengl(desc, Error{"OpenGL " + std::string(text.empty() ? "?" : text)});
        SDL_GL_SetSwapInterval(1);
        return made;
    }
    ~NativeWindow() {
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
    }
    NativeWindow(const NativeWindow&) = delete;
    NativeWindow& operator=(const NativeWindow&) = delete;

    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;

private:
    NativeWindow() = default;
};

// [SECTION] Fitting to the display and rescaling

struct Scaling {
    float scale = 1;         // framebuffer pixels per point
    float window_scale = 1;  // window units per point
};

// Scaling for the window as it is now, from its display and its drawable.
Scaling measure_scaling(SDL_Window* window, std::string_view driver) {
    int win_w = 0, win_h = 0, drawable_w = 0, drawable_h = 0;
    SDL_GetWindowSize(window, &win_w, &win_h);
    SDL_GL_GetDrawableSize(window, &drawable_w, &drawable_h);
    const float drawable_ratio = win_w > 0 && drawable_w > 0 ? float(drawable_w) / float(win_w) : 1.0f;
    Scaling scaling;
    scaling.scale = window_display_scale(window, driver, drawable_ratio);
    scaling.window_scale = scaling.scale / drawable_ratio;
    return scaling;
}

// Pixels per point. Where SDL does not scale the window itself (X11, Windows), it
// is made that many times larger and SDL's coordinates are converted to points
// before ImGui and the hit test see them. The window is still hidden.
Scaling fit_to_display(SDL_Window* window, const WindowDesc& desc, std::string_view driver) {
    const Scaling scaling = measure_scaling(window, driver);
    const auto units = [&](int points) { return int(std::lround(float(points) * scaling.window_scale)); };
    // Sized for the display it opened on: a laptop's screen may be smaller than
    // the window at its scale.
    const int display = std::max(SDL_GetWindowDisplayIndex(window), 0);
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        usable = SDL_Rect{0, 0, units(desc.width), units(desc.height)};
    SDL_SetWindowMinimumSize(window, units(desc.min_width), units(desc.min_height));
    const Placement placed = first_placement(desc, scaling.window_scale, {usable.x, usable.y, usable.w, usable.h});
    SDL_SetWindowSize(window, placed.width, placed.height);
    SDL_SetWindowPosition(window, placed.x, placed.y);
    return scaling;
}

// The ImGui context and its SDL and OpenGL back-ends, shut down in reverse order.
class Toolkit {
public:
    static Result<std::unique_ptr<Toolkit>> start(const NativeWindow& native, float scale) {
        IMGUI_CHECKVERSION();
        auto made = std::unique_ptr<Toolkit>(new Toolkit);
        ImGui::CreateContext();
        made->context = true;
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        io.ConfigInputTextCursorBlink = false;              // a blinking caret would need steady repaints
        io.DisplayFramebufferScale = ImVec2(scale, scale);  // the fonts are baked for it
        made->sdl = ImGui_ImplSDL2_InitForOpenGL(native.window, native.gl);
        if (!made->sdl) return Error{"cannot start the ImGui SDL back-end"};
        made->opengl = ImGui_ImplOpenGL3_Init("#version 130");
        if (!made->opengl) return Error{"cannot start the ImGui OpenGL back-end"};
        return made;
    }
    ~Toolkit() {
        if (opengl) ImGui_ImplOpenGL3_Shutdown();
        if (sdl) ImGui_ImplSDL2_Shutdown();
        if (context) ImGui::DestroyContext();
    }
    Toolkit(const Toolkit&) = delete;
    Toolkit& operator=(const Toolkit&) = delete;

private:
    Toolkit() = default;
    bool context = false, sdl = false, opengl = false;
};

// New fonts at `scale` pixels per point, in a new texture.
void bake_fonts_anew(const WindowDesc& desc, float scale, Context& context) {
    if (!desc.bake_fonts) return;
    if (context.font_texture) context.textures.destroy(std::exchange(context.font_texture, nullptr));
    ImGui_ImplOpenGL3_DestroyFontsTexture();  // the back-end's, which stands in or is the atlas
    desc.bake_fonts(scale);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplayFramebufferScale = ImVec2(scale, scale);
    context.font_texture = upload_font_atlas(*io.Fonts, false);
    if (context.font_texture) io.Fonts->ClearTexData();
    else
        ImGui_ImplOpenGL3_CreateFontsTexture();  // the back-end's own upload of the atlas
}

// The window moved to a display with another scale (Windows' WM_DPICHANGED comes
// to SDL's display-change event): it keeps its size in points, and the fonts are
// baked anew for the new pixels.
void rescale(SDL_Window* window, std::string_view driver, const WindowDesc& desc, Scaling& scaling, Context& context) {
    const Scaling now = measure_scaling(window, driver);
    if (now.scale == scaling.scale && now.window_scale == scaling.window_scale) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    const auto to_units = [&](int units, int minimum) {
        const float points = std::max(float(units) / scaling.window_scale, float(minimum));
        return int(std::lround(points * now.window_scale));
    };
    SDL_SetWindowMinimumSize(window, to_units(0, desc.min_width), to_units(0, desc.min_height));
    if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED))
        SDL_SetWindowSize(window, to_units(w, desc.min_width), to_units(h, desc.min_height));
    scaling = now;
    bake_fonts_anew(desc, scaling.scale, context);
}

// [SECTION] Input between frames

// The input as the loop collects it between frames, and the loop's pace.
class Input {
public:
    bool running = true;
    // The window's pixels may have changed under the picture (shown, exposed, resized).
    bool spoiled = false;
    bool find_pressed = false;
    bool menu_pressed = false;
    bool double_click = false;
    bool display_changed = false;
    std::optional<ImVec2> pressed_at;  // where the primary button last went down

    // The buttons as the events handled so far have them (the back-end asks SDL,
    // which already counts events still held back); a press and release within one
    // frame still shows as down for it. Then the pointer, in points.
    void feed(ImGuiIO& io, SDL_Window* window, float window_scale) {
        for (int b = 0; b < 3; ++b) {
            const bool pressed = std::exchange(button_pressed_[b], false);
            io.MouseDown[b] = button_down_[b] || pressed;
        }
        if (pointer_) io.MousePos = *pointer_;
        else if (!ImGui::IsAnyMouseDown())
            io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
        to_points(io, window, window_scale);
    }

    // Sleeps until input or the repaint deadline, then reads the events of the
    // next frame. `changed`: this frame's picture differs from the last one.
    void wait(SDL_Window* window, const FrameRequests& out, bool changed, bool frame_pending) {
        SDL_Event event;
        bool got = false;
        // At least two frames follow input (hover and clicks settle), more while
        // the picture changes.
        const bool settling = settle_ > 0 && (changed || toolkit_pending() || settle_ > kSettleFrames - 2);
        const bool at_once =
            held_back_ || frame_pending || settling || (out.repaint_after && out.repaint_after->count() <= 0);
        if (settle_ > 0) --settle_;
        if (held_back_) {
            event = *std::exchange(held_back_, std::nullopt);
            got = true;
        } else if (at_once) {
            got = SDL_PollEvent(&event) == 1;
        } else if (out.repaint_after) {
            const auto deadline = platform::monotonic_now() + *out.repaint_after;
            while (!got) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - platform::monotonic_now());
                if (left.count() <= 0) break;
                got = SDL_WaitEventTimeout(&event, int(std::min<long long>(left.count(), 1 << 30))) == 1;
            }
        } else {
            got = SDL_WaitEvent(&event) == 1;
        }
        bool moved = false, clicked = false, keyed = false;
        for (; got; got = SDL_PollEvent(&event) == 1) {
            // One button event per frame, and motion in frames of its own, in the
            // order they came: ImGui sees a click only as a change between frames.
            // So is a key: on a slow frame its press and release would otherwise
            // meet in one frame, and the key would be lost.
            const bool button = event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP;
            const bool motion = event.type == SDL_MOUSEMOTION;
            const bool key = event.type == SDL_KEYDOWN || event.type == SDL_KEYUP;
            if ((button && (moved || clicked)) || (motion && clicked) || (key && keyed)) {
                held_back_ = event;
                break;
            }
            moved = moved || motion;
            clicked = clicked || button;
            keyed = keyed || key;
            take(window, event);
        }
    }

private:
    void take(SDL_Window* window, const SDL_Event& event) {
        const bool button = event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP;
        if (button && event.button.button >= SDL_BUTTON_LEFT && event.button.button <= SDL_BUTTON_RIGHT) {
            // SDL numbers left, middle, right; ImGui left, right, middle.
            const int b = event.button.button == SDL_BUTTON_LEFT ? 0 : event.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
            button_down_[b] = event.type == SDL_MOUSEBUTTONDOWN;
            if (button_down_[b]) button_pressed_[b] = true;
        }
        ImGui_ImplSDL2_ProcessEvent(&event);
        settle_ = kSettleFrames;
        // ImGui names no key for F; the shell tells the app of Ctrl+F.
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_f && (event.key.keysym.mod & KMOD_CTRL))
            find_pressed = true;
        // Nor for the keys that open a control's menu.
        if (event.type == SDL_KEYDOWN &&
            (event.key.keysym.sym == SDLK_APPLICATION || event.key.keysym.sym == SDLK_MENU ||
             (event.key.keysym.sym == SDLK_F10 && (event.key.keysym.mod & KMOD_SHIFT))))
            menu_pressed = true;
        if (event.type == SDL_QUIT) running = false;
        const Uint32 id = SDL_GetWindowID(window);
        if (event.type == SDL_MOUSEMOTION && event.motion.windowID == id)
            pointer_ = ImVec2(float(event.motion.x), float(event.motion.y));
        if (button && event.button.windowID == id) {
            pointer_ = ImVec2(float(event.button.x), float(event.button.y));
            if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
                pressed_at = pointer_;
                double_click = event.button.clicks == 2;
            }
        }
        if (event.type != SDL_WINDOWEVENT || event.window.windowID != id) return;
        spoiled = true;
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) running = false;
        if (event.window.event == SDL_WINDOWEVENT_LEAVE) pointer_.reset();
        if (event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) display_changed = true;
    }

    // After input ImGui needs more frames before the picture is final: a window or
    // a pop-up asked for in one frame is measured in the next and shown in the one
    // after. Frames follow at once while the picture keeps changing, for at most
    // kSettleFrames after the last input; then the loop sleeps again.
    static constexpr int kSettleFrames = 30;
    int settle_ = kSettleFrames;
    // An event held for the next frame: a button after the pointer moved or after
    // another button, or a move after a button, in one batch. ImGui gives a press
    // to what the pointer was over in the frame before, the press's place starts
    // a drag, and a release and a press in one frame would be no click at all.
    std::optional<SDL_Event> held_back_;
    bool button_down_[3] = {false, false, false};
    bool button_pressed_[3] = {false, false, false};
    // The pointer as SDL's events last placed it, in window units. ImGui's SDL
    // back-end asks for the global pointer instead, which SDL on X11 caches until
    // raw input arrives; pointers moved without it (XTEST, some tablets and
    // remote desktops) then press where the pointer was before.
    std::optional<ImVec2> pointer_;
};

// [SECTION] Moving the window by hand, and the frame's commands

// Moving the window by its title bar on X11, where it is done here rather than
// by the window manager: a move handed over on the press outlives a short tap
// (the window then follows a pointer with no button held) and swallows the
// second click of a double click. The press stays the app's; crossing the drag
// threshold starts the move.
class HandMove {
public:
    void follow(SDL_Window* window, const Frame& frame, const std::optional<ImVec2>& pressed_at) {
        // The point of the window that was pressed stays under the pointer.
        if (frame.out.start_drag && !frame.maximized && !grab_ && pressed_at) grab_ = pressed_at;
        if (grab_) {
            // Also in the frame of the release, whose event brings the pointer's
            // last place up to date where motion alone may leave it behind.
            int gx = 0, gy = 0;
            SDL_GetGlobalMouseState(&gx, &gy);
            const SDL_Point to{int(std::lround(float(gx) - grab_->x)), int(std::lround(float(gy) - grab_->y))};
            if (to.x != requested_.x || to.y != requested_.y) {
                SDL_SetWindowPosition(window, to.x, to.y);
                requested_ = to;
            }
        }
        if (!ImGui::IsMouseDown(0)) grab_.reset();
    }

private:
    // While moving: the point of the window under the pointer, in window units,
    // and the place last asked for. The pointer is read from the system while the
    // button is held (SDL captures it then), as the window moves under it.
    std::optional<ImVec2> grab_;
    SDL_Point requested_{INT32_MIN, INT32_MIN};
};

// The window commands a frame asked for, and the answers for the hit test.
void carry_out(SDL_Window* window, const Frame& frame, HitAreas& areas, platform::WindowFrame& native_frame,
               platform::DesktopSession* session) {
    const FrameRequests& out = frame.out;
    std::optional<platform::PixelRect> maximize_button;
    if (out.maximize_button) {
        const auto px = [&](float points) { return int(std::lround(points * areas.window_scale)); };
        const Rect& r = *out.maximize_button;
        maximize_button = platform::PixelRect{px(r.left), px(r.top), px(r.right), px(r.bottom)};
    }
    native_frame.set_maximize_button(maximize_button);
    areas.drag_area = out.drag_area;
    areas.exclusions = out.drag_exclusions;
    areas.resize_band = out.resize_band;
    areas.maximized = frame.maximized;
    if (out.minimize) SDL_MinimizeWindow(window);
    if (out.maximize == true) SDL_MaximizeWindow(window);
    if (out.maximize == false) SDL_RestoreWindow(window);
    if (session)
        for (const auto& [text, open_label] : out.notifications) session->notify(text, open_label);
}

}  // namespace

// [SECTION] The loop: ui::run

Status run(const WindowDesc& desc, const std::function<FrameFn()>& make_app) {
    set_hints(desc);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return sdl_error("cannot start SDL");
    Defer quit_sdl{[] { SDL_Quit(); }};
    auto native = NativeWindow::open(desc);
    if (!native) return Error{native.error()};
    SDL_Window* const window = (*native)->window;
    const std::string_view driver = SDL_GetCurrentVideoDriver();
    Scaling scaling = fit_to_display(window, desc, driver);
    auto toolkit = Toolkit::start(**native, scaling.scale);
    if (!toolkit) return Error{toolkit.error()};
    ImGuiIO& io = ImGui::GetIO();

    // A texture made anew under a name the picture already uses changes the pixels
    // of what draws it; the present step is told. Outlives the context's textures.
    TextureGenerations generations;
    Context context;  // destroyed (textures freed) while the GL context still exists
    context.textures = {[&generations](const Image& image) {
                            const ImTextureID id = create_gl_texture(image);
                            generations.made(id);
                            return id;
                        },
                        [&generations](ImTextureID id) {
                            generations.freed(id);
                            destroy_gl_texture(id);
                        }};
    attach(&context);
    Defer detach{[] { attach(nullptr); }};

    HitAreas areas;
    areas.window_scale = scaling.window_scale;
    SDL_SetWindowHitTest(window, hit_test, &areas);
    platform::WindowFrame native_frame(native_handle(window));
    // Elsewhere start_drag and begin_resize need nothing more: the hit test
    // already handed the press that caused them to the system.
    const bool move_by_hand = driver == "x11";
    areas.drag_by_system = !move_by_hand;
    HandMove hand_move;

    // The desktop's preference and notification clicks arrive on another thread, which
    // wakes the loop with an event of its own; the loop never polls for them. Started
    // before the first frame, which then already has the desktop's look. A picture run
    // stays out of the desktop's way.
    std::optional<platform::DesktopSession> session;
    const Uint32 session_event = SDL_RegisterEvents(1);
    if (session_event != Uint32(-1) && !desc.no_focus)
        session.emplace(
            [session_event] {
                SDL_Event wake{};
                wake.type = session_event;
                SDL_PushEvent(&wake);
            },
            desc.instance);
    // Screen readers: the bridge wakes the loop as the session does, and the tree is
    // built only while one listens.
    std::optional<platform::AccessBridge> bridge;
    if (session_event != Uint32(-1) && !desc.no_focus)
        bridge.emplace(native_handle(window), [session_event] {
            SDL_Event wake{};
            wake.type = session_event;
            SDL_PushEvent(&wake);
        });
    FrameFn update = make_app();
    context.font_texture = upload_font_atlas(*io.Fonts, true);
    if (context.font_texture) io.Fonts->ClearTexData();  // it lives in its texture now
    SDL_ShowWindow(window);
    // Start-up timing (scripts/perf.sh): announce the first presented frame and close.
    const bool quit_after_first = platform::env("SUITEOV_QUIT_AFTER_FIRST_FRAME").has_value();

    Input input;
    // SUITEOV_FULL_REPAINT draws every frame whole: what partial frames are compared with.
    Presenter presenter(window, platform::env("SUITEOV_FULL_REPAINT").has_value());
    std::optional<Image> picture;
    bool first = true;
    bool was_away = false;
    while (input.running) {
        Frame frame;
        frame.maximized = (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) != 0;
        frame.system_dark = platform::system_prefers_dark(session ? &*session : nullptr);
        frame.high_contrast = platform::system_high_contrast(session ? &*session : nullptr);
        frame.reduced_motion = platform::system_reduces_motion(session ? &*session : nullptr);
        // A click on a notification, or a second start of the launcher.
        if (session && (session->take_notification_click() | session->take_activation())) {
            SDL_ShowWindow(window);
            SDL_RestoreWindow(window);
            SDL_RaiseWindow(window);
        }
        frame.away = (SDL_GetWindowFlags(window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
        if (session && was_away && !frame.away) session->window_shown();
        was_away = frame.away;
        frame.screenshot = std::exchange(picture, std::nullopt);
        frame.find_pressed = std::exchange(input.find_pressed, false);
        frame.menu_pressed = std::exchange(input.menu_pressed, false);
        frame.double_click = std::exchange(input.double_click, false);

        if (std::exchange(input.display_changed, false)) {
            rescale(window, driver, desc, scaling, context);
            areas.window_scale = scaling.window_scale;
            input.spoiled = true;  // new fonts, perhaps under the old texture's name
        }

        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        input.feed(io, window, scaling.window_scale);
        const bool access = bridge && bridge->wanted();
        want_access(access);
        if (bridge)
            for (const platform::AccessRequest& request : bridge->take_requests()) take_access_request(request);
        frame_body(frame, update);
        if (access) {
            int x = 0, y = 0, w = 0, h = 0;
            SDL_GetWindowPosition(window, &x, &y);
            SDL_GetWindowSize(window, &w, &h);
            const bool active = (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
            bridge->publish(screen_tree(desc.title, {x, y, w, h}, scaling.window_scale, active));
        }

        // Only what changed since the picture on screen is drawn: a repaint that
        // draws what is there already (a timer's, while a job's figures stand
        // still) is skipped, and one that moves a progress fill draws the fill.
        ImDrawData& drawn = *ImGui::GetDrawData();
        const PixelBox damage = presenter.damage(drawn, window, desc.clear_color,
                                                 std::exchange(input.spoiled, false) || first, generations);
        const bool changed = !damage.empty();
        if (changed || frame.out.screenshot)
            picture = presenter.present(drawn, window, desc.clear_color, damage, frame.out.screenshot);
        bool again = picture.has_value();
        if (first) {
            io.Fonts->ClearTexData();  // the atlas now lives in its texture
            first = false;
            if (quit_after_first) {
                std::puts("first frame");
                std::fflush(stdout);
                break;
            }
            // Asked only now: it is slow, and its answer rarely differs.
            if (desc.fonts_outdated && desc.fonts_outdated()) {
                bake_fonts_anew(desc, scaling.scale, context);
                input.spoiled = true;  // new fonts, perhaps under the old texture's name
                again = true;
            }
        }

        if (frame.out.close) break;
        carry_out(window, frame, areas, native_frame, session ? &*session : nullptr);
        if (move_by_hand) hand_move.follow(window, frame, input.pressed_at);
        input.wait(window, frame.out, changed, again);
    }
    return {};
}

}  // namespace ov::ui

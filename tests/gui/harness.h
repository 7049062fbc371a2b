#pragma once
// Headless ImGui for view tests: the real fonts, a display of a given size,
// scripted pointer and keyboard, fake textures and no window or OpenGL.
//
//   Harness h(1440, 748);
//   auto out = h.click({100, 20}, [&] { clicked = ov::button(id, rect, "Go", kind, palette).clicked; });
//
// Every call runs whole frames of the draw function inside the same root
// window as the real shell and returns the last frame's requests to the shell.

#include <imgui.h>

#include <functional>
#include <optional>
#include <string_view>
#include <type_traits>

#include "look/fonts.h"
#include "ui/context.h"
#include "ui/frame.h"
#include "ui/shell.h"

namespace ov::test {

// An ImGui context of its own with the fonts baked at `scale` pixels per point
// (or read from `cache`), set up as the window shell does.
class FontContext {
public:
    explicit FontContext(float scale, const std::optional<FontCache>& cache = std::nullopt);
    ~FontContext();
    FontContext(const FontContext&) = delete;
    FontContext& operator=(const FontContext&) = delete;

    // Runs `f` with this context current.
    template <class F>
    auto in(F&& f) {
        ImGui::SetCurrentContext(imgui_);
        return f();
    }

private:
    ImGuiContext* previous_;
    ImGuiContext* imgui_;
    ui::Context context_;
};

class Harness {
public:
    explicit Harness(float width = 1440, float height = 748);
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // One frame. `draw` may take a ui::Frame& or nothing.
    template <class F>
    ui::FrameRequests frame(F&& draw) {
        return run(adapt(std::forward<F>(draw)));
    }

    // The pointer moves to `p`, then one frame.
    template <class F>
    ui::FrameRequests move(ImVec2 p, F&& draw) {
        mouse_ = p;
        return frame(std::forward<F>(draw));
    }
    // The primary button goes down, then one frame.
    template <class F>
    ui::FrameRequests press(F&& draw) {
        down_ = true;
        return frame(std::forward<F>(draw));
    }
    template <class F>
    ui::FrameRequests release(F&& draw) {
        down_ = false;
        return frame(std::forward<F>(draw));
    }
    // Frames a person's click keeps the button down: about 100 ms at 60 frames a second.
    static constexpr int kHoldFrames = 6;
    // Move, press, keep the button down for `hold` frames in all, release: the
    // click is reported in the last frame. The pointer stays where it is.
    template <class F>
    ui::FrameRequests click(ImVec2 p, F&& draw, int hold = kHoldFrames) {
        move(p, draw);
        press(draw);
        for (int i = 1; i < hold; ++i) frame(draw);
        return release(draw);
    }
    // Two short clicks; the double click is reported with the second press.
    template <class F>
    ui::FrameRequests double_click(ImVec2 p, F&& draw) {
        click(p, draw, 3);
        press(draw);
        frame(draw);
        frame(draw);
        return release(draw);
    }
    // The pointer rests: `frames` frames with no input.
    template <class F>
    ui::FrameRequests rest(F&& draw, int frames = 3) {
        ui::FrameRequests out;
        for (int i = 0; i < frames; ++i) out = frame(draw);
        return out;
    }
    // The pointer is pressed at `from`, moved to `to` and released there.
    template <class F>
    ui::FrameRequests drag(ImVec2 from, ImVec2 to, F&& draw) {
        move(from, draw);
        press(draw);
        move(to, draw);
        return release(draw);
    }
    // A key goes down for one frame and up in the next (with the modifiers held).
    template <class F>
    ui::FrameRequests key(ImGuiKey key, F&& draw, bool ctrl = false, bool shift = false) {
        set_key(key, true, ctrl, shift);
        frame(draw);
        set_key(key, false, false, false);
        return frame(draw);
    }
    // Characters typed, then one frame.
    template <class F>
    ui::FrameRequests type(std::string_view text, F&& draw) {
        queue_text(text);
        return frame(std::forward<F>(draw));
    }

    void resize(float width, float height) { size_ = {width, height}; }
    ImVec2 size() const { return size_; }
    ImVec2 mouse() const { return mouse_; }

    // Inputs for the next frames: maximized, the system preference; the
    // screenshot is handed over once.
    ui::Frame& input() { return input_; }

    // The cursor the last frame asked for.
    ImGuiMouseCursor cursor() const { return cursor_; }
    // Textures made through the fake texture service so far.
    int textures_created() const { return textures_created_; }
    ImGuiContext* imgui() const { return imgui_; }

private:
    template <class F>
    static ui::FrameFn adapt(F&& draw) {
        if constexpr (std::is_invocable_v<F&, ui::Frame&>) {
            return [&draw](ui::Frame& f) { draw(f); };
        } else {
            return [&draw](ui::Frame&) { draw(); };
        }
    }
    ui::FrameRequests run(const ui::FrameFn& draw);
    void set_key(ImGuiKey key, bool down, bool ctrl, bool shift);
    void queue_text(std::string_view text);

    ImGuiContext* previous_ = nullptr;
    ImGuiContext* imgui_ = nullptr;
    ui::Context context_;
    ImVec2 size_;
    ImVec2 mouse_{-1, -1};
    bool down_ = false;
    ui::Frame input_;
    ImGuiMouseCursor cursor_ = ImGuiMouseCursor_Arrow;
    int textures_created_ = 0;
};

}  // namespace ov::test

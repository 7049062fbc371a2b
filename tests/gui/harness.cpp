/*
 * Runs view code in ImGui frames with no window or renderer. The Harness objects share one atlas,
 * baked on first use, while a FontContext bakes or reads its own. Harness::run copies the stored
 * size, pointer and button into ImGui, draws one frame and returns its requests; keys and text are
 * put in before it. Lifetimes have to nest, as each context puts back at its end the one it found
 * current.
 */
#include "gui/harness.h"

#include <imgui_internal.h>

#include <cstdint>
#include <string>
#include <utility>

#include "look/fonts.h"

namespace ov::test {
namespace {

constexpr std::uintptr_t kFontTexture = 1;

// The fonts are baked once per test process and shared by every harness.
struct SharedFonts {
    ImFontAtlas atlas;
    ui::Context fonts;  // the family table and the bytes the atlas was built from

    SharedFonts() {
        ImGuiContext* previous = ImGui::GetCurrentContext();
        // A context given an atlas does not own it, so destroying this temporary one leaves the
        // baked atlas alive.
        ImGuiContext* temp = ImGui::CreateContext(&atlas);
        ImGui::SetCurrentContext(temp);
        ui::attach(&fonts);
        install_fonts(1);  // one pixel per point; hidpi_test.cpp bakes other scales
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // Called for its side effect: it builds the atlas if that has not happened yet. The pixels
        // go unused.
        atlas.GetTexDataAsAlpha8(&pixels, &w, &h);
        atlas.SetTexID(reinterpret_cast<ImTextureID>(kFontTexture));
        ImGui::DestroyContext(temp);
        ImGui::SetCurrentContext(previous);
    }
};

SharedFonts& shared_fonts() {
    static SharedFonts fonts;
    return fonts;
}

}  // namespace

// previous_ must be read before CreateContext, which makes the new context current when there was
// none. The order of the members' declarations ensures this.
FontContext::FontContext(float scale, const std::optional<FontCache>& cache)
    : previous_(ImGui::GetCurrentContext()), imgui_(ImGui::CreateContext()) {
    ImGui::SetCurrentContext(imgui_);
    ui::attach(&context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(800, 600);
    io.DisplayFramebufferScale = ImVec2(scale, scale);
    io.DeltaTime = 1.0f / 60.0f;
    install_fonts(scale, cache);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(kFontTexture));
    ImGui::SetCurrentContext(previous_);
}

FontContext::~FontContext() {
    ImGui::SetCurrentContext(imgui_);
    ui::attach(nullptr);
    ImGui::DestroyContext(imgui_);
    ImGui::SetCurrentContext(previous_);
}

Harness::Harness(float width, float height) : size_(width, height) {
    SharedFonts& shared = shared_fonts();
    previous_ = ImGui::GetCurrentContext();
    imgui_ = ImGui::CreateContext(&shared.atlas);
    ImGui::SetCurrentContext(imgui_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigInputTextCursorBlink = false;
    // Each key is its own index into KeysDown, which lets set_key write there by ImGuiKey.
    for (int k = 0; k < ImGuiKey_COUNT; ++k) io.KeyMap[k] = k;
    // As the OpenGL 3 renderer: draw lists may pass 65536 vertices.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;

    context_.fonts = shared.fonts.fonts;
    // The first image gets id 2, the next 3. The lambda keeps this, which holds because a Harness
    // cannot be copied.
    context_.textures.create = [this](const ui::Image&) {
        // Ids past the font texture's.
        return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(kFontTexture + ++textures_created_));
    };
    context_.textures.destroy = [](ImTextureID) {};
    ui::attach(&context_);
    io.FontDefault = ui::font(ui::Family::Proportional, 14).font;
}

Harness::~Harness() {
    ImGui::SetCurrentContext(imgui_);
    ui::attach(nullptr);
    ImGui::DestroyContext(imgui_);
    ImGui::SetCurrentContext(previous_ != imgui_ ? previous_ : nullptr);
}

ui::FrameRequests Harness::run(const ui::FrameFn& draw) {
    // Another context may have become current since the last frame.
    ImGui::SetCurrentContext(imgui_);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = size_;
    // A fixed step keeps timing independent of the machine: six held frames are 0.1 s.
    io.DeltaTime = 1.0f / 60.0f;
    io.MousePos = mouse_;
    io.MouseDown[0] = down_;

    ui::Frame frame;
    frame.maximized = input_.maximized;
    frame.system_dark = input_.system_dark;
    // The screenshot and the two pressed flags reach one frame only, while maximized and
    // system_dark stay set. A move need not empty its source, hence the reset.
    frame.screenshot = std::move(input_.screenshot);
    input_.screenshot.reset();
    frame.find_pressed = std::exchange(input_.find_pressed, false);
    frame.menu_pressed = std::exchange(input_.menu_pressed, false);

    try {
        ui::frame_body(frame, draw);
    } catch (...) {
        // Close what the frame left open, so this context and the shared atlas
        // stay usable, and let the test report the exception.
        ImGui::ErrorCheckEndFrameRecover(nullptr);
        // The recovery pops what was left open but does not end the frame; the next NewFrame would
        // assert without this.
        ImGui::EndFrame();
        throw;
    }
    cursor_ = ImGui::GetMouseCursor();
    return std::move(frame.out);
}

// The state lasts until the next call, so a key press takes two calls with a frame between.
void Harness::set_key(ImGuiKey key, bool down, bool ctrl, bool shift) {
    ImGui::SetCurrentContext(imgui_);
    ImGuiIO& io = ImGui::GetIO();
    io.KeysDown[key] = down;
    io.KeyCtrl = ctrl;
    io.KeyShift = shift;
}

void Harness::queue_text(std::string_view text) {
    ImGui::SetCurrentContext(imgui_);
    // The copy adds the closing zero that ImGui needs and a string_view may lack.
    ImGui::GetIO().AddInputCharactersUTF8(std::string(text).c_str());
}

}  // namespace ov::test

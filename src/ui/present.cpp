#include "ui/present.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <backends/imgui_impl_opengl3.h>

#include <cstring>

namespace ov::ui {
namespace {

// Past this share of the window, drawing it all costs no more than sorting out
// which triangles reach the box.
constexpr long long kWholeAbovePercent = 50;

std::uint64_t whole_key(const ImDrawData& data, Color clear_color) {
    // What every pixel depends on besides its triangles.
    float numbers[] = {data.DisplayPos.x, data.DisplayPos.y, data.FramebufferScale.x, data.FramebufferScale.y};
    std::uint64_t key = clear_color;
    for (const float n : numbers) {
        std::uint32_t b = 0;
        std::memcpy(&b, &n, sizeof b);
        key = (key ^ b) * 0x100000001b3ull;
    }
    return key;
}

void clear(Color clear_color) {
    const float a = alpha(clear_color) / 255.0f;
    glClearColor(red(clear_color) / 255.0f * a, green(clear_color) / 255.0f * a, blue(clear_color) / 255.0f * a, a);
    glClear(GL_COLOR_BUFFER_BIT);
}

}  // namespace

Presenter::Presenter(bool whole_only) : whole_only_(whole_only), kept_(KeptFrame::make()) {}

PixelBox Presenter::damage(const ImDrawData& data, SDL_Window* window, Color clear_color, bool spoiled,
                           const TextureGenerations& textures) {
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    next_ = fingerprint_tiles(data, width, height, whole_key(data, clear_color),
                              [&textures](ImTextureID id) { return textures.of(id); });
    spoiled_ = spoiled_ || spoiled;
    const PixelBox all{0, 0, width, height};
    if (spoiled_ || !next_ || !shown_) return all;
    return damaged_box(*shown_, *next_);
}

std::optional<Image> Presenter::present(ImDrawData& data, SDL_Window* window, Color clear_color,
                                        const PixelBox& damaged, bool screenshot) {
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    const PixelBox all{0, 0, width, height};
    PixelBox box = whole_only_ ? all : damaged;
    bool fresh = false;
    const bool kept = kept_ && kept_->bind(width, height, fresh);
    if (!kept || fresh || box.area() * 100 > all.area() * kWholeAbovePercent) box = all;
    glViewport(0, 0, width, height);
    if (!box.empty()) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
        clear(clear_color);
        if (box == all) ImGui_ImplOpenGL3_RenderDrawData(&data);
        else render_within(data, height, box, scratch_, [](ImDrawData& d) { ImGui_ImplOpenGL3_RenderDrawData(&d); });
        glDisable(GL_SCISSOR_TEST);
    }
    if (kept) kept_->copy_to_window();
    std::optional<Image> picture;
    if (screenshot && width > 0 && height > 0) picture = read_back_buffer(width, height);
    SDL_GL_SwapWindow(window);
    // Without a kept frame the next picture starts from an undefined back buffer.
    spoiled_ = !kept;
    shown_ = std::move(next_);
    next_.reset();
    return picture;
}

}  // namespace ov::ui

#include "ui/present.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <backends/imgui_impl_opengl3.h>

#include <atomic>
#include <cstring>
#include <string_view>
#include <utility>

#include "base/fingerprint.h"
#include "ui/native_handle.h"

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

// A fingerprint of everything the frame draws: equal ones mean an equal picture.
// Cheaper than the tiles, so a frame equal to the one on screen (a timer's, while
// a job's figures stand still) costs no more.
std::uint64_t signature(const ImDrawData& data, int width, int height, std::uint64_t whole,
                        const TextureGenerations& textures) {
    Fingerprint f;
    f.add(width);
    f.add(height);
    f.add(whole);
    for (int l = 0; l < data.CmdListsCount; ++l) {
        const ImDrawList* list = data.CmdLists[l];
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            f.add(cmd.ClipRect);
            f.add(cmd.TextureId);
            f.add(textures.of(cmd.TextureId));
            f.add(cmd.VtxOffset);
            f.add(cmd.IdxOffset);
            f.add(cmd.ElemCount);
            f.add(reinterpret_cast<std::uintptr_t>(cmd.UserCallback));
        }
        f.add(list->VtxBuffer.Data, std::size_t(list->VtxBuffer.Size) * sizeof(ImDrawVert));
        f.add(list->IdxBuffer.Data, std::size_t(list->IdxBuffer.Size) * sizeof(ImDrawIdx));
    }
    return f.value();
}

}  // namespace

std::optional<SubBufferCopy> SubBufferCopy::make(SDL_Window* window) {
    const X11Window x11 = x11_window(window);
    if (!x11.display) return std::nullopt;
    // GLX hands out an entry point for any name: the extension list decides.
    using QueryFn = const char* (*)(void* display, int screen);
    const auto query = reinterpret_cast<QueryFn>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    const char* extensions = query ? query(x11.display, 0) : nullptr;
    if (!extensions) return std::nullopt;
    const std::string_view list = extensions;
    constexpr std::string_view kName = "GLX_MESA_copy_sub_buffer";
    bool listed = false;
    for (std::size_t at = list.find(kName); at != std::string_view::npos && !listed; at = list.find(kName, at + 1))
        listed =
            (at == 0 || list[at - 1] == ' ') && (at + kName.size() == list.size() || list[at + kName.size()] == ' ');
    if (!listed) return std::nullopt;
    SubBufferCopy made;
    made.display_ = x11.display;
    made.window_ = x11.window;
    made.copy_ = reinterpret_cast<CopyFn>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
    made.xlib_.reset(SDL_LoadObject("libX11.so.6"));
    if (!made.copy_ || !made.xlib_) return std::nullopt;
    made.set_error_handler_ =
        reinterpret_cast<SetErrorHandlerFn>(SDL_LoadFunction(made.xlib_.get(), "XSetErrorHandler"));
    made.sync_ = reinterpret_cast<SyncFn>(SDL_LoadFunction(made.xlib_.get(), "XSync"));
    if (!made.set_error_handler_ || !made.sync_) return std::nullopt;
    return made;
}

void SubBufferCopy::Unload::operator()(void* library) const { SDL_UnloadObject(library); }

namespace {

// Xlib's error handler is given no context of ours: the copy's refusal is noted here.
std::atomic<bool>& copy_refused() {
    static std::atomic<bool> refused{false};
    return refused;
}

int note_refusal(void*, void*) {
    copy_refused() = true;
    return 0;
}

}  // namespace

bool SubBufferCopy::copy(const PixelBox& box) const {
    if (box.empty()) return true;
    // Xlib's default handler would end the program on the refusal; the copy is waited
    // for under a handler of our own, which costs one round trip to the server.
    copy_refused() = false;
    const ErrorHandler previous = set_error_handler_(&note_refusal);
    copy_(display_, window_, box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
    sync_(display_, 0);
    set_error_handler_(previous);
    return !copy_refused();
}

Presenter::Presenter(SDL_Window* window, bool whole_only, Keeping keeping) : whole_only_(whole_only) {
    // On software OpenGL copying a whole window costs about as much as drawing
    // one; showing only the changed box of a back buffer that is never swapped
    // costs nothing more.
    if (keeping == Keeping::Best) in_place_ = SubBufferCopy::make(window);
    if (auto made = in_place_ ? std::nullopt : KeptFrame::make()) kept_.emplace(std::move(*made));
}

PixelBox Presenter::damage(const ImDrawData& data, SDL_Window* window, Color clear_color, bool spoiled,
                           const TextureGenerations& textures) {
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    const std::uint64_t whole = whole_key(data, clear_color);
    // Mesa's software GLX learns a window's new size only at a swap.
    resync_ = resync_ || spoiled || !shown_ || shown_->width != width || shown_->height != height;
    spoiled_ = spoiled_ || resync_;
    next_signature_ = signature(data, width, height, whole, textures);
    if (!spoiled_ && shown_ && next_signature_ == shown_signature_) {
        next_ = shown_;
        return {};
    }
    next_ = fingerprint_tiles(data, width, height, whole, [&textures](ImTextureID id) { return textures.of(id); });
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
    const bool kept = !in_place_ && kept_ && kept_->bind(width, height, fresh);
    if ((!in_place_ && !kept) || fresh || box.area() * 100 > all.area() * kWholeAbovePercent) box = all;
    glViewport(0, 0, width, height);
    const auto draw_box = [&](const PixelBox& b) {
        if (b.empty()) return;
        glEnable(GL_SCISSOR_TEST);
        glScissor(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
        clear(clear_color);
        const auto draw = [](ImDrawData& d) { ImGui_ImplOpenGL3_RenderDrawData(&d); };
        if (b == all) draw(data);
        else
            render_within(data, height, b, scratch_, draw);
        glDisable(GL_SCISSOR_TEST);
    };
    draw_box(box);
    if (kept) kept_->copy_to_window();
    std::optional<Image> picture;
    if (screenshot && width > 0 && height > 0) picture = read_back_buffer(width, height);
    if (in_place_ && !resync_ && in_place_->copy(box)) {
        spoiled_ = false;
    } else if (in_place_ && !resync_) {
        // Refused: the window changed size under the picture. Drawn whole and swapped,
        // as after any resize.
        if (box != all) draw_box(all);
        SDL_GL_SwapWindow(window);
        spoiled_ = true;
    } else {
        SDL_GL_SwapWindow(window);
        // After a swap the back buffer holds nothing known (and may have a new size):
        // where it keeps the picture, the next frame is drawn whole into it.
        spoiled_ = in_place_ || !kept;
    }
    resync_ = false;
    shown_ = std::move(next_);
    shown_signature_ = next_signature_;
    next_.reset();
    return picture;
}

}  // namespace ov::ui

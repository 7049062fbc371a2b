#pragma once
// The present step: draws what changed since the picture on screen into a kept
// framebuffer and shows it. Needs the window's GL context.

#include <imgui.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

#include "base/color.h"
#include "ui/damage.h"
#include "ui/frame.h"
#include "ui/gl_textures.h"

struct SDL_Window;

namespace ov::ui {

// Counts the textures made under each name: a new picture may get the name of
// one freed earlier, and must not pass for it.
class TextureGenerations {
public:
    void made(ImTextureID id) { generations_[id] = ++count_; }
    void freed(ImTextureID id) { generations_.erase(id); }
    std::uint64_t of(ImTextureID id) const {
        const auto it = generations_.find(id);
        return it == generations_.end() ? 0 : it->second;
    }

private:
    std::unordered_map<ImTextureID, std::uint64_t> generations_;
    std::uint64_t count_ = 0;
};

// Copies a box of the back buffer to the window without a swap, where GLX has
// GLX_MESA_copy_sub_buffer: the back buffer then always holds the whole picture.
class SubBufferCopy {
public:
    static std::optional<SubBufferCopy> make(SDL_Window* window);
    // False when X refused the copy: the window manager resized the window since SDL
    // heard of it, and the box reached past the back buffer. The caller swaps instead.
    bool copy(const PixelBox& box) const;

private:
    using CopyFn = void (*)(void* display, unsigned long drawable, int x, int y, int width, int height);
    using ErrorHandler = int (*)(void* display, void* error);
    using SetErrorHandlerFn = ErrorHandler (*)(ErrorHandler);
    using SyncFn = int (*)(void* display, int discard);
    struct Unload {
        void operator()(void* library) const;
    };
    std::unique_ptr<void, Unload> xlib_;  // Xlib, already loaded by SDL
    void* display_ = nullptr;
    unsigned long window_ = 0;
    CopyFn copy_ = nullptr;
    SetErrorHandlerFn set_error_handler_ = nullptr;
    SyncFn sync_ = nullptr;
};

// Where the picture on screen is kept between frames.
enum class Keeping {
    Best,         // in the back buffer when it can be shown in part, else in a framebuffer
    Framebuffer,  // in a framebuffer object, copied whole to the back buffer and swapped
};

class Presenter {
public:
    // `whole_only`: every frame is drawn whole (what the partial frames are checked against).
    // Needs the window's GL context current.
    Presenter(SDL_Window* window, bool whole_only, Keeping keeping = Keeping::Best);

    // The picture stays in the back buffer, which is shown in part and never swapped.
    bool in_back_buffer() const { return in_place_.has_value(); }

    // What this frame's picture changes on screen; empty when nothing. `spoiled`:
    // the window's pixels or size may have changed under it (first frame, resize,
    // expose, another scale): everything is drawn again.
    PixelBox damage(const ImDrawData& data, SDL_Window* window, Color clear_color, bool spoiled,
                    const TextureGenerations& textures);
    // Draws the damaged box (or all of it when the box is most of the window),
    // shows the picture, and returns its pixels when asked for.
    std::optional<Image> present(ImDrawData& data, SDL_Window* window, Color clear_color, const PixelBox& box,
                                 bool screenshot);

private:
    bool whole_only_ = false;
    std::optional<SubBufferCopy> in_place_;
    std::optional<KeptFrame> kept_;
    std::optional<TileFingerprints> shown_;  // of the picture on screen
    std::optional<TileFingerprints> next_;   // of the frame being presented
    std::uint64_t shown_signature_ = 0, next_signature_ = 0;
    bool spoiled_ = true;  // the next frame is drawn whole
    bool resync_ = true;   // the window changed under the picture: it is swapped, not shown in part
    ClipScratch scratch_;
};

}  // namespace ov::ui

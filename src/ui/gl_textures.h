#pragma once
// The OpenGL side of textures: pictures uploaded, the picture on screen kept,
// and the back buffer read back. Needs the window's GL context.

#include <imgui.h>

#include <memory>
#include <optional>

#include "ui/frame.h"

namespace ov::ui {

// From unmultiplied RGBA: linear filtering, clamped edges, no mipmaps.
ImTextureID create_gl_texture(const Image& image);
void destroy_gl_texture(ImTextureID id);

// The font atlas, uploaded as one channel that samples as white with the glyphs'
// coverage as alpha: a quarter of the RGBA copy ImGui's back-end makes to upload
// it. Null when the atlas has no alpha pixels or the context cannot swizzle
// channels (the back-end then uploads it as before). The first upload, before
// the first frame, also makes the back-end's other objects; a later one (new
// fonts) follows ImGui_ImplOpenGL3_DestroyFontsTexture and keeps them.
ImTextureID upload_font_atlas(ImFontAtlas& atlas, bool first);

// The back buffer as top-down RGBA, premultiplied as the blending left it.
Image read_back_buffer(int width, int height);

// The picture on screen, kept in a framebuffer object of the window's size, so a
// frame can draw only what changed and then copy the whole picture to the back
// buffer (whose contents a swap leaves undefined).
class KeptFrame {
public:
    // Absent when the context has no framebuffer objects or blits.
    static std::optional<KeptFrame> make();
    ~KeptFrame();
    KeptFrame(KeptFrame&& other) noexcept;
    KeptFrame& operator=(KeptFrame&&) = delete;
    KeptFrame(const KeptFrame&) = delete;

    // Sized for `width` × `height` pixels and bound for drawing; false when it
    // cannot be (nothing is bound then). `fresh`: its contents are undefined now.
    bool bind(int width, int height, bool& fresh);
    // Binds the window's framebuffer again and copies the kept picture into its
    // back buffer.
    void copy_to_window();

private:
    struct Api;
    explicit KeptFrame(const Api& api);
    std::unique_ptr<Api> api_;
    unsigned texture_ = 0, framebuffer_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace ov::ui

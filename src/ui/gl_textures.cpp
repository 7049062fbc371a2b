/*
 * Moves pictures between memory, OpenGL textures and the window: it uploads images and the font
 * atlas, reads the window's pixels back, and keeps a frame in an offscreen texture. All of it
 * needs the OpenGL context to be current. A KeptFrame is used in order: make() once, then for each
 * frame bind(), drawing, and copy_to_window(). The uploads put back the texture binding they
 * found, while copy_to_window() leaves the window's framebuffer bound.
 */
#include "ui/gl_textures.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <backends/imgui_impl_opengl3.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace ov::ui {
namespace {

// The handle is the OpenGL name itself, not an address to follow; name 0 becomes a null handle.
GLuint gl_name(ImTextureID id) { return GLuint(reinterpret_cast<std::uintptr_t>(id)); }
ImTextureID texture_id(GLuint name) { return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(name)); }

// Framebuffer objects are not in OpenGL 1.1, which is all Windows exports.
struct FramebufferApi {
    PFNGLGENFRAMEBUFFERSPROC gen = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC destroy = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bind = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC attach = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC status = nullptr;
};

template <class F>
void load(F& f, const char* name) {
    f = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}

FramebufferApi load_framebuffer_api() {
    FramebufferApi fb;
    load(fb.gen, "glGenFramebuffers");
    load(fb.destroy, "glDeleteFramebuffers");
    load(fb.bind, "glBindFramebuffer");
    load(fb.attach, "glFramebufferTexture2D");
    load(fb.status, "glCheckFramebufferStatus");
    return fb;
}

// One missing function rules out the whole set, since the callers use the pointers unchecked.
bool complete(const FramebufferApi& fb) { return fb.gen && fb.destroy && fb.bind && fb.attach && fb.status; }

// A new texture, bound: linear filtering, clamped edges, no mipmaps.
GLuint new_texture() {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

}  // namespace

ImTextureID create_gl_texture(const Image& image) {
    // new_texture() leaves its texture bound, so the caller's binding is saved first.
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    const GLuint texture = new_texture();
    // The rows lie end to end without padding; a row length left by other code would make OpenGL
    // read from the wrong places. The image must hold width × height × 4 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    return texture_id(texture);
}

void destroy_gl_texture(ImTextureID id) {
    const GLuint texture = gl_name(id);
    // OpenGL ignores name 0, so a null handle does nothing.
    glDeleteTextures(1, &texture);
}

// Needs the atlas already built with its 8-bit pixels. On a null result the atlas is unchanged and
// the back-end's own font texture is still needed.
ImTextureID upload_font_atlas(ImFontAtlas& atlas, bool first) {
    if (!atlas.TexPixelsAlpha8 || atlas.TexWidth <= 0 || atlas.TexHeight <= 0) return nullptr;
    GLint major = 0, minor = 0;
    // Contexts older than 3.0 don't know these queries and leave the zeros, so they fall to the
    // extension check. Version 3.3 gives 33 and passes; 3.2 gives 32 and needs the extension.
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    if (major * 10 + minor < 33 && !SDL_GL_ExtensionSupported("GL_ARB_texture_swizzle")) return nullptr;
    GLint previous = 0, alignment = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The single stored byte is read as alpha over white: 128 samples as white at about half
    // opacity, as an RGBA atlas would, in a quarter of the memory.
    const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    // At one byte per pixel, an alignment of 4 would skew widths that aren't multiples of 4: a row
    // of 6 would be read as 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.TexWidth, atlas.TexHeight, 0, GL_RED, GL_UNSIGNED_BYTE,
                 atlas.TexPixelsAlpha8);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));

    // The back-end makes its own font texture with its other objects, from an
    // RGBA copy of the atlas. Shown a 1 × 1 picture instead, it copies nothing;
    // its texture is never drawn. Its other objects are made once: made again
    // (after ImGui_ImplOpenGL3_DestroyDeviceObjects), its new buffers would be
    // empty while it remembers the old ones' sizes, and it would draw nothing.
    unsigned int white = ~0u;
    const int width = atlas.TexWidth, height = atlas.TexHeight;
    atlas.TexPixelsRGBA32 = &white;
    atlas.TexWidth = atlas.TexHeight = 1;
    if (first) ImGui_ImplOpenGL3_CreateDeviceObjects();
    else
        ImGui_ImplOpenGL3_CreateFontsTexture();
    // The pointer leads to a local variable, so it must be gone before returning, or the atlas
    // would later read or free it.
    atlas.TexPixelsRGBA32 = nullptr;
    atlas.TexWidth = width;
    atlas.TexHeight = height;
    // Set last, because the back-end has just stored its own 1 × 1 texture's id in the atlas.
    atlas.SetTexID(texture_id(texture));
    return texture_id(texture);
}

Image read_back_buffer(int width, int height) {
    Image image{width, height, std::vector<std::uint8_t>(std::size_t(width) * std::size_t(height) * 4)};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The back buffer's contents are undefined after a swap, so the read belongs between drawing
    // and swapping.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    const std::size_t row = std::size_t(width) * 4;
    std::vector<std::uint8_t> tmp(row);
    // OpenGL's rows run bottom up and Image's top down, so rows trade places from the outside in.
    // With 5 rows, 0 and 1 swap with 4 and 3, and row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = image.rgba.data() + std::size_t(y) * row;
        std::uint8_t* b = image.rgba.data() + std::size_t(height - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    return image;
}

struct KeptFrame::Api {
    FramebufferApi fb;
    PFNGLBLITFRAMEBUFFERPROC blit = nullptr;
};

// Only looks up functions; the texture and framebuffer are made by the first bind().
std::optional<KeptFrame> KeptFrame::make() {
    Api api{load_framebuffer_api(), nullptr};
    load(api.blit, "glBlitFramebuffer");
    if (!complete(api.fb) || !api.blit) return std::nullopt;
    return KeptFrame(api);
}

KeptFrame::KeptFrame(const Api& api) : api_(std::make_unique<Api>(api)) {}

// The source's names become 0, so its destructor deletes nothing and never touches the `api_` it
// gave away.
KeptFrame::KeptFrame(KeptFrame&& other) noexcept
    : api_(std::move(other.api_)),
      texture_(std::exchange(other.texture_, 0)),
      framebuffer_(std::exchange(other.framebuffer_, 0)),
      width_(other.width_),
      height_(other.height_) {}

KeptFrame::~KeptFrame() {
    if (framebuffer_) api_->fb.destroy(1, &framebuffer_);
    if (texture_) glDeleteTextures(1, &texture_);
}

// Directs drawing into the kept texture. When `fresh` comes back true the old picture is gone, and
// the caller must draw every pixel. A size of zero or less returns false with the bindings
// untouched.
bool KeptFrame::bind(int width, int height, bool& fresh) {
    fresh = false;
    if (width <= 0 || height <= 0) return false;
    if (!framebuffer_ || width != width_ || height != height_) {
        fresh = true;
        if (!framebuffer_) api_->fb.gen(1, &framebuffer_);
        if (!texture_) glGenTextures(1, &texture_);
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glBindTexture(GL_TEXTURE_2D, texture_);
        // The default minifying filter expects mipmaps, without which the texture would be
        // incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // Null data reserves the storage but leaves its pixels undefined. The texture keeps its
        // name when resized.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, GLuint(previous));
        api_->fb.bind(GL_FRAMEBUFFER, framebuffer_);
        api_->fb.attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
        width_ = width;
        height_ = height;
    } else {
        api_->fb.bind(GL_FRAMEBUFFER, framebuffer_);
    }
    if (api_->fb.status(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return true;
    api_->fb.bind(GL_FRAMEBUFFER, 0);
    // A zero size matches no valid request, so the next bind() takes the rebuilding branch.
    width_ = height_ = 0;  // made again next time
    return false;
}

// Needs an earlier successful bind(). Copies pixel for pixel, without scaling, and leaves the
// scissor test off.
void KeptFrame::copy_to_window() {
    api_->fb.bind(GL_READ_FRAMEBUFFER, framebuffer_);
    api_->fb.bind(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);  // blits are cut by the scissor too
    api_->blit(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    api_->fb.bind(GL_FRAMEBUFFER, 0);
}

}  // namespace ov::ui

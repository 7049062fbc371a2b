#pragma once
// The OpenGL side of textures: pictures uploaded, layers rendered into
// textures, and the back buffer read back. Needs the window's GL context.

#include <imgui.h>

#include "ui/frame.h"
#include "ui/layer.h"

namespace ov::ui {

// From unmultiplied RGBA: linear filtering, clamped edges, no mipmaps.
ImTextureID create_gl_texture(const Image& image);
void destroy_gl_texture(ImTextureID id);

// The font atlas, uploaded as one channel that samples as white with the glyphs'
// coverage as alpha: a quarter of the RGBA copy ImGui's back-end makes to upload
// it. Null when the atlas has no alpha pixels or the context cannot swizzle
// channels (the back-end then uploads it as before). Call before the first frame.
ImTextureID upload_font_atlas(ImFontAtlas& atlas);

// Renders through ImGui's OpenGL back-end into a framebuffer object. Empty when
// the context has no framebuffer objects.
LayerRenderer gl_layer_renderer();

// The back buffer as top-down RGBA, premultiplied as the blending left it.
Image read_back_buffer(int width, int height);

}  // namespace ov::ui

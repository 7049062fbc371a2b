/*
 * Keeps one software-painted picture in a texture on the shared context and draws it as a single
 * image. The key, rectangle and scale are hashed together; when the hash differs from the stored
 * one, the old texture is destroyed and a new one painted and created.
 */
#include "ui/layer.h"

#include <imgui_internal.h>

#include <cmath>

#include "base/fingerprint.h"
#include "ui/context.h"
#include "ui/interact.h"

namespace ov::ui {
namespace {

std::uint64_t layer_key(std::uint64_t key, const Rect& rect, float scale) {
    Fingerprint f;
    f.add(key);
    f.add(rect);
    f.add(scale);
    return f.value();
}

}  // namespace

void draw_cached_layer(ImDrawList* target, const Rect& rect, std::uint64_t key, const PaintPixels& paint,
                       float detail) {
    Context& ctx = context();
    const float scale = ImGui::GetIO().DisplayFramebufferScale.x * detail;
    // Rounded up so that a part pixel is still covered: 101 units at scale 2 and detail 0.25 give
    // 51 pixels.
    const int w = int(std::ceil(width(rect) * scale)), h = int(std::ceil(height(rect) * scale));
    if (w <= 0 || h <= 0 || !ctx.textures.create) return;
    const std::uint64_t full_key = layer_key(key, rect, scale);
    CachedLayer& layer = ctx.layer;
    if (layer.key != full_key) {  // a texture that could not be made is not tried again each frame
        if (layer.texture && ctx.textures.destroy) ctx.textures.destroy(layer.texture);
        layer = {full_key, ctx.textures.create(paint(w, h))};
    }
    if (layer.texture) target->AddImage(layer.texture, min(rect), max(rect));
}

}  // namespace ov::ui

#include "ui/layer.h"

#include <imgui_internal.h>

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

void draw_cached_layer(ImDrawList* target, const Rect& rect, std::uint64_t key,
                       const std::function<void(ImDrawList*)>& paint, float detail) {
    Context& ctx = context();
    const ImVec2 size{width(rect), height(rect)};
    const float scale = ImGui::GetIO().DisplayFramebufferScale.x * detail;
    if (!ctx.render_layer || !(size.x > 0) || !(size.y > 0)) {
        paint(target);
        return;
    }
    const std::uint64_t full_key = layer_key(key, rect, scale);
    CachedLayer& layer = ctx.layer;
    if (!layer.texture || layer.key != full_key) {
        ImDrawList list(ImGui::GetDrawListSharedData());
        list._ResetForNewFrame();
        list.PushTextureID(ImGui::GetIO().Fonts->TexID);
        list.PushClipRect(min(rect), max(rect));
        paint(&list);
        list._PopUnusedDrawCmd();
        if (layer.texture && ctx.textures.destroy) ctx.textures.destroy(layer.texture);
        layer = {full_key, ctx.render_layer(list, min(rect), size, scale)};
        if (!layer.texture) {
            // No render-to-texture here: draw directly from now on.
            ctx.render_layer = nullptr;
            paint(target);
            return;
        }
    }
    // The texture's rows run bottom to top.
    target->AddImage(layer.texture, min(rect), max(rect), ImVec2(0, 1), ImVec2(1, 0));
}

}  // namespace ov::ui
